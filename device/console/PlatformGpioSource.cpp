// The handheld's default button source: the GPIO device node.
#include "device/console/DevGpioSource.h"

GpioSource& platformGpioSource() {
  static DevGpioSource device;
  return device;
}
