// The desktop's default button source: no controls. The executables install the keyboard and
// gamepad source or a replay script instead.
#include "device/GpioSource.h"

GpioSource& platformGpioSource() {
  static NoGpioSource none;
  return none;
}
