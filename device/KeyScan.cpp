// One key scan: the down state of every key code and its change since the previous scan.
#include "device/KeyScan.h"

void KeyScan::scan(InputDevice& device) {
  if (keyDown.bounds(0) <= 0) {
    keyDown.dimension(256);
    keyEvent.dimension(256);
  }
  for (int code = 0; code < 256; ++code) {
    Number& down = keyDown.element(code);
    Number event;
    if (device.keyDown(code)) {
      event = down == 0 ? kKeyWentDown : kKeyStillDown;
      down = 1;
    } else {
      event = down != 0 ? kKeyWentUp : kKeyStillUp;
      down = 0;
    }
    keyEvent.element(code) = event;
  }
}
