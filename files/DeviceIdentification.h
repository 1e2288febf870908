// The console's identification text, read from its EEPROM over the I2C bus.
//
// The protocol lives here; the bus itself is the platform seam: console/IdentificationBus.cpp
// opens the Linux I2C device, host/IdentificationBus.cpp opens nothing (the desktop has no such
// EEPROM), tests use a model of the EEPROM.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// One I2C bus on which single-message combined transfers can be made.
class I2cBus {
 public:
  virtual ~I2cBus() = default;
  // One combined-transfer request carrying one message to address: a write of length bytes, or a
  // read into them. False when the transfer failed.
  virtual bool transfer(uint16_t address, bool read, uint8_t* bytes, uint16_t length) = 0;
};

// The bus the identification EEPROM sits on; null when it cannot be opened or the platform has none.
std::unique_ptr<I2cBus> openIdentificationBus();

// Reads the 24-byte identification at EEPROM offset 32 on bus: the text up to its first zero
// byte. False when a transfer fails.
bool readDeviceIdentification(I2cBus& bus, std::string& text);
