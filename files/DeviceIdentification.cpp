// The identification read: set the EEPROM's offset to 32, then read 24 bytes one at a time (the
// EEPROM advances its own offset after each).
#include "files/DeviceIdentification.h"

namespace {

constexpr uint16_t kEepromAddress = 0x50;
constexpr int kIdentificationLength = 24;

}  // namespace

bool readDeviceIdentification(I2cBus& bus, std::string& text) {
  uint8_t offset[2] = {0x00, 0x20};  // offset 32, high byte first
  if (!bus.transfer(kEepromAddress, false, offset, sizeof offset)) return false;
  uint8_t bytes[kIdentificationLength] = {};
  for (uint8_t& byte : bytes)
    if (!bus.transfer(kEepromAddress, true, &byte, 1)) return false;
  text.clear();
  for (uint8_t byte : bytes) {
    if (byte == 0) break;
    text += static_cast<char>(byte);
  }
  return true;
}
