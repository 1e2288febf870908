// Number: the one numeric type the game and the runtime exchange, and its integer conversions.
//
// A Number is a 64-bit IEEE double. Truth values are 1.0 and 0.0. Commands that need an integer
// convert with the saturating, truncating rules below, so that no Number (NaN, infinities, huge
// values) can turn into undefined behaviour in C++'s own float-to-int conversion.
#pragma once

#include <cmath>
#include <cstdint>

using Number = double;

inline constexpr Number kTrue = 1.0;
inline constexpr Number kFalse = 0.0;

// Truth value of a condition: 1.0 when b holds, else 0.0.
constexpr Number toTruth(bool b) { return b ? kTrue : kFalse; }

// Signed 32-bit conversion: truncates toward zero, saturates, NaN gives 0.
constexpr int32_t toInt32(Number value) {
  if (value != value) return 0;
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(value);
}

// Unsigned 32-bit conversion: truncates toward zero; negative or NaN gives 0, too large gives
// 4294967295.
constexpr uint32_t toUInt32(Number value) {
  if (!(value > 0.0)) return 0;
  if (value >= 4294967295.0) return 4294967295u;
  return static_cast<uint32_t>(value);
}

// An unsigned 32-bit result that was held in a signed 32-bit integer, back as a Number.
constexpr Number fromHeldUInt32(int32_t held) { return held < 0 ? held + 4294967296.0 : held; }

// A byte that was held as a signed 8-bit value, back as a Number (0 ... 255).
constexpr Number fromHeldByte(int8_t held) { return held < 0 ? held + 256.0 : held; }

// A 16-bit word that was held as a signed 16-bit value, back as a Number (0 ... 65535).
constexpr Number fromHeldUInt16(int16_t held) { return held < 0 ? held + 65536.0 : held; }
