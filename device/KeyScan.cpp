// One key scan: the down state of every key code and its change since the previous scan.
#include "device/KeyScan.h"

#include <array>

void KeyScan::scan(InputDevice& device) {
  if (keyDown.bounds(0) <= 0) {
    keyDown.dimension(KeyCode::kCount);
    keyEvent.dimension(KeyCode::kCount);
  }
  std::array<bool, KeyCode::kCount> held;
  device.keysDown(held);
  for (int code = 0; code < KeyCode::kCount; ++code) {
    Number& down = keyDown.element(code);
    Number event;
    if (held[code]) {
      event = down == 0 ? kKeyWentDown : kKeyStillDown;
      down = 1;
    } else {
      event = down != 0 ? kKeyWentUp : kKeyStillUp;
      down = 0;
    }
    keyEvent.element(code) = event;
  }
}

KeyScan& keyScan() {
  static KeyScan scan;
  return scan;
}
