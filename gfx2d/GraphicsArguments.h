// Argument conversions shared by the 2D commands: Numbers to slot numbers, integers and floats.
#pragma once

#include <cfloat>
#include <cstdint>

#include "runtime/Number.h"
#include "runtime/RuntimeString.h"

// A slot number: truncated toward zero, kept in 64 bits so that no value wraps into a valid slot.
inline int64_t toSlot(Number n) {
  if (n != n) return -1;
  if (n >= 9.0e18 || n <= -9.0e18) return -1;
  return static_cast<int64_t>(n);
}

// A Number narrowed to single precision, saturating instead of overflowing.
inline float toFloat(Number n) {
  if (n > FLT_MAX) return FLT_MAX;
  if (n < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(n);
}

// int(float(n)): narrowed to single precision, then truncated and saturated.
inline int32_t toFloatInt(Number n) { return toInt32(toFloat(n)); }
