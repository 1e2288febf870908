// The accessor every piece of code that programs hardware registers goes through.
//
// A window is a block of registers addressed by byte offset. On the handheld it is a volatile
// pointer into a mapping of the memory device (MappedRegisterWindow); tests hand the same code a
// model that records the accesses and acts on them. Owns nothing: a mapped window does not unmap.
#pragma once

#include <cstdint>

class RegisterWindow {
 public:
  virtual ~RegisterWindow() = default;
  // 16-bit load at a byte offset (a multiple of 2).
  virtual uint16_t read16(uint32_t offset) = 0;
  // 16-bit store at a byte offset (a multiple of 2).
  virtual void write16(uint32_t offset, uint16_t value) = 0;
  // 32-bit load at a byte offset (a multiple of 4).
  virtual uint32_t read32(uint32_t offset) = 0;
  // 32-bit store at a byte offset (a multiple of 4).
  virtual void write32(uint32_t offset, uint32_t value) = 0;
};

// Registers reached through a mapping: every access is one volatile load or store of its width, so
// the compiler neither merges, reorders nor drops them.
class MappedRegisterWindow final : public RegisterWindow {
 public:
  explicit MappedRegisterWindow(volatile void* mapping = nullptr) : base(static_cast<volatile uint8_t*>(mapping)) {}

  uint16_t read16(uint32_t offset) override { return *reinterpret_cast<volatile uint16_t*>(base + offset); }
  void write16(uint32_t offset, uint16_t value) override {
    *reinterpret_cast<volatile uint16_t*>(base + offset) = value;
  }
  uint32_t read32(uint32_t offset) override { return *reinterpret_cast<volatile uint32_t*>(base + offset); }
  void write32(uint32_t offset, uint32_t value) override {
    *reinterpret_cast<volatile uint32_t*>(base + offset) = value;
  }

  // The mapped address, for the start-up messages.
  volatile void* address() const { return base; }

 private:
  volatile uint8_t* base;
};
