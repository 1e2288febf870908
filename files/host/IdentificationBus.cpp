// The desktop has no identification EEPROM. Its I2C buses belong to other chips (bus 0, address
// 0x50 is often a memory module's SPD EEPROM, whose contents the read's offset write could
// change), so the host never opens one and the identification reads as missing.
#include "files/DeviceIdentification.h"

std::unique_ptr<I2cBus> openIdentificationBus() { return nullptr; }
