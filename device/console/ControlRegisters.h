// The handheld's control-register window: where it sits, the registers the display code programs,
// and the processor clock value. Header only: the values are used by the display realisation and by
// the register models of the tests alike.
#pragma once

#include <cstdint>

inline constexpr uint32_t kControlRegistersPhysical = 0xC0000000;
inline constexpr uint32_t kControlRegistersSize = 0x10000;

// 16-bit registers, byte offsets into the window.
inline constexpr uint32_t kControlDisplayEnable = 0x0904;  // bit 10 set while the program runs
inline constexpr uint32_t kControlDisplayMask = 0x090A;    // 0xFFFF while the program runs
inline constexpr uint32_t kControlClock = 0x0910;          // processor clock
inline constexpr uint32_t kControlSyncStatus = 0x1182;     // bit 4: vertical-sync status
inline constexpr uint32_t kControlSyncPolarity = 0x2920;   // bit 6: which level of bit 4 is blanking

inline constexpr uint16_t kDisplayEnableBit = 0x0400;
inline constexpr uint16_t kSyncStatusBit = 0x0010;
inline constexpr uint16_t kSyncPolarityBit = 0x0040;

// The clock register's value for a processor clock of mhz: ((q - 8) << 8) | 0x04 with
// q = floor(3000000 * mhz / 7372800).
constexpr uint16_t clockRegisterValue(uint32_t mhz) {
  const uint32_t q = static_cast<uint32_t>(3000000ULL * mhz / 7372800ULL);
  return static_cast<uint16_t>(((q - 8) << 8) | 0x04);
}

inline constexpr uint16_t kClockRunning = clockRegisterValue(240);  // set at display start-up
inline constexpr uint16_t kClockAtExit = clockRegisterValue(200);   // set by the exit handler
static_assert(kClockRunning == 0x5904 && kClockAtExit == 0x4904);
