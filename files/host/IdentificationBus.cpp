// On the desktop the console's EEPROM is normally absent: the first I2C bus is asked only when
// its device node exists and may be opened, and the identification reads as missing otherwise.
#include "files/DeviceIdentification.h"
#include "files/LinuxI2cBus.h"

std::unique_ptr<I2cBus> openIdentificationBus() { return openLinuxI2cBus("/dev/i2c-0"); }
