// The console's identification EEPROM sits on its first I2C bus.
#include "files/DeviceIdentification.h"
#include "files/LinuxI2cBus.h"

std::unique_ptr<I2cBus> openIdentificationBus() { return openLinuxI2cBus("/dev/i2c-0"); }
