// An I2C bus reached through a Linux i2c-dev device node, one I2C_RDWR request per transfer.
#pragma once

#include <memory>

#include "files/DeviceIdentification.h"

// Opens the device node read-write; null when it does not exist or cannot be opened.
std::unique_ptr<I2cBus> openLinuxI2cBus(const char* devicePath);
