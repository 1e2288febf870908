// Models of the handheld's Blitter and control registers, for running the console display code in
// tests.
//
// SimulatedPhysicalMemory maps physical address ranges onto host buffers (the upper-memory mapping,
// say, which keeps the frame buffers at their physical places). BlitterModel executes an operation
// when it is started, exactly as its registers ask: source copy, keyed copy, solid fill and the
// destination-unchanged dummy, honouring the odd-pixel bits, the addresses (which must be multiples
// of 4), strides and sizes. It then reports busy for a number of status reads. Both models append
// every access to one shared log, so tests can check order across the two windows.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "device/RegisterWindow.h"
#include "device/console/ControlRegisters.h"
#include "gfx2d/console/BlitterDisplay.h"

struct SimulatedPhysicalMemory {
  struct Region {
    uint32_t physical;
    uint32_t size;
    uint8_t* bytes;
  };
  std::vector<Region> regions;

  void add(uint32_t physical, uint32_t size, void* bytes) {
    regions.push_back({physical, size, static_cast<uint8_t*>(bytes)});
  }
  // The host address of [physical, physical + length), or null unless one region holds all of it.
  uint8_t* at(uint32_t physical, uint32_t length) const {
    for (const Region& r : regions)
      if (physical >= r.physical && physical - r.physical <= r.size && length <= r.size - (physical - r.physical))
        return r.bytes + (physical - r.physical);
    return nullptr;
  }
};

struct RegisterAccess {
  char window;  // 'B' Blitter, 'C' control registers
  bool write;
  int width;  // 16 or 32
  uint32_t offset;
  uint32_t value;
};

// One started operation, as the registers stood at its start.
struct BlitOperation {
  uint32_t registers[kBlitterWindowSize / 4];
  uint32_t reg(uint32_t offset) const { return registers[offset / 4]; }
  uint32_t control() const { return reg(kBlitControl); }
  bool isDummy() const { return (control() & 0xFF) == 0xAA; }
};

class BlitterModel final : public RegisterWindow {
 public:
  BlitterModel(SimulatedPhysicalMemory& memory, std::vector<RegisterAccess>& log) : memory(memory), log(log) {}

  int busyReads = 3;                   // status reads that return busy after each start
  std::vector<BlitOperation> started;  // every operation, in start order
  std::vector<std::string> faults;     // what a real Blitter would have done wrong or refused

  uint16_t read16(uint32_t offset) override {
    faults.push_back("16-bit read at " + std::to_string(offset));
    return 0;
  }
  void write16(uint32_t offset, uint16_t value) override {
    faults.push_back("16-bit write at " + std::to_string(offset));
    log.push_back({'B', true, 16, offset, value});
  }
  uint32_t read32(uint32_t offset) override {
    uint32_t value = registers[index(offset)];
    if (offset == kBlitStatus) {
      value = busyLeft > 0 ? 1 : 0;
      if (busyLeft > 0) --busyLeft;
    }
    log.push_back({'B', false, 32, offset, value});
    return value;
  }
  void write32(uint32_t offset, uint32_t value) override {
    log.push_back({'B', true, 32, offset, value});
    if (offset == kBlitStatus) {
      if ((value & 1) != 0) start();
      return;
    }
    registers[index(offset)] = value;
  }

  bool busy() const { return busyLeft > 0; }

 private:
  uint32_t index(uint32_t offset) {
    if (offset % 4 != 0 || offset >= kBlitterWindowSize) {
      faults.push_back("access outside the register window at " + std::to_string(offset));
      return 0;
    }
    return offset / 4;
  }

  void start() {
    if (busyLeft > 0) faults.push_back("started while busy");
    BlitOperation op;
    std::memcpy(op.registers, registers, sizeof registers);
    started.push_back(op);
    execute(op);
    busyLeft = busyReads;
  }

  void execute(const BlitOperation& op) {
    const uint32_t control = op.control();
    const uint32_t rop = control & 0xFF;
    const uint32_t w = op.reg(kBlitSize) & 0xFFFF;
    const uint32_t h = op.reg(kBlitSize) >> 16;
    const uint32_t destination = op.reg(kBlitDestinationAddress);
    const uint32_t source = op.reg(kBlitSourceAddress);
    if (destination % 4 != 0) faults.push_back("destination address not a multiple of 4");
    const uint32_t firstDestination = destination + ((op.reg(kBlitDestinationControl) & kOddPixel) != 0 ? 2 : 0);
    const bool readsSource = rop == 0xCC;
    if (readsSource && source % 4 != 0) faults.push_back("source address not a multiple of 4");
    const uint32_t firstSource = source + ((op.reg(kBlitSourceControl) & kOddPixel) != 0 ? 2 : 0);
    const bool keyed = (control & 0x800) != 0;
    const uint16_t key = static_cast<uint16_t>(control >> 16);
    const uint16_t colour = static_cast<uint16_t>(op.reg(kBlitForeground));
    if (rop != 0xCC && rop != 0xF0 && rop != 0xAA) faults.push_back("unknown raster operation " + std::to_string(rop));
    for (uint32_t y = 0; y < h; ++y) {
      uint8_t* d = memory.at(firstDestination + y * op.reg(kBlitDestinationStride), w * 2);
      const uint8_t* s = readsSource ? memory.at(firstSource + y * op.reg(kBlitSourceStride), w * 2) : nullptr;
      if (d == nullptr || (readsSource && s == nullptr)) {
        faults.push_back("row outside simulated memory");
        return;
      }
      for (uint32_t x = 0; x < w; ++x) {
        uint16_t pixel;
        if (rop == 0xCC) {
          std::memcpy(&pixel, s + x * 2, 2);
          if (keyed && pixel == key) continue;
        } else if (rop == 0xF0) {
          pixel = colour;
        } else {
          continue;  // destination unchanged
        }
        std::memcpy(d + x * 2, &pixel, 2);
      }
    }
  }

  SimulatedPhysicalMemory& memory;
  std::vector<RegisterAccess>& log;
  uint32_t registers[kBlitterWindowSize / 4] = {};
  int busyLeft = 0;
};

// The 64 KB control window as plain 16-bit registers, except the vertical-sync status: its bit 4
// follows syncLevels, one entry per read, staying at the last entry once they run out.
class ControlRegistersModel final : public RegisterWindow {
 public:
  explicit ControlRegistersModel(std::vector<RegisterAccess>& log) : log(log) {}

  std::vector<bool> syncLevels = {true};
  int syncReads = 0;
  std::vector<std::string> faults;

  uint16_t& at(uint32_t offset) { return values[(offset % kControlRegistersSize) / 2]; }

  uint16_t read16(uint32_t offset) override {
    check(offset);
    uint16_t value = at(offset);
    if (offset == kControlSyncStatus) {
      const size_t i = static_cast<size_t>(syncReads) < syncLevels.size() ? syncReads : syncLevels.size() - 1;
      value = static_cast<uint16_t>((value & ~kSyncStatusBit) | (syncLevels[i] ? kSyncStatusBit : 0));
      ++syncReads;
    }
    log.push_back({'C', false, 16, offset, value});
    return value;
  }
  void write16(uint32_t offset, uint16_t value) override {
    check(offset);
    log.push_back({'C', true, 16, offset, value});
    at(offset) = value;
  }
  uint32_t read32(uint32_t offset) override {
    faults.push_back("32-bit read at " + std::to_string(offset));
    return 0;
  }
  void write32(uint32_t offset, uint32_t) override { faults.push_back("32-bit write at " + std::to_string(offset)); }

 private:
  void check(uint32_t offset) {
    if (offset % 2 != 0 || offset >= kControlRegistersSize) faults.push_back("bad offset " + std::to_string(offset));
  }

  std::vector<RegisterAccess>& log;
  std::vector<uint16_t> values = std::vector<uint16_t>(kControlRegistersSize / 2, 0);
};
