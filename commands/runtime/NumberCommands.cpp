// The numeric commands.
#include "commands/runtime/NumberCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "runtime/IsaacGenerator.h"

namespace {

// 180 / pi, the factor between radians and degrees.
constexpr Number kDegreesPerRadian = 57.29577951308232;

// Sizes may be negative, because each interval spans a to a+size in either direction, so a=5,
// size=-3 covers [2, 5]. Intervals whose ends touch count as meeting.
bool intervalsMeet(Number a, Number aSize, Number b, Number bSize) {
  const Number aLow = std::min(a, a + aSize);
  const Number aHigh = std::max(a, a + aSize);
  const Number bLow = std::min(b, b + bSize);
  const Number bHigh = std::max(b, b + bSize);
  return aLow <= bHigh && bLow <= aHigh;
}

}  // namespace

Number cmdRandom(Number n) {
  IsaacGenerator& generator = randomGenerator();
  generator.generate();
  const uint32_t r = generator.result(0);
  const uint32_t m = toUInt32(n) + 1u;  // wraps to 0 for the largest n: then every word is allowed
  // For n=5, m is 6, so the result is 0 to 5 inclusive.
  return m == 0 ? r : r % m;
}

Number cmdModulo(Number a, Number b) {
  const int32_t divisor = toInt32(b);
  // A zero divisor returns 0 instead of dividing.
  if (divisor == 0) return 0;
  const int32_t dividend = toInt32(a);
  // The one quotient that does not fit (-2147483648 / -1) has remainder 0; the processor would trap.
  if (divisor == -1) return 0;
  // The remainder takes the dividend's sign: -7 mod 3 gives -1.
  return dividend % divisor;
}

Number cmdAbs(Number x) { return x < 0 ? -x : x; }

Number cmdSqrt(Number x) { return std::sqrt(x); }

Number cmdPower(Number x, Number y) { return std::pow(x, y); }

Number cmdSin(Number degrees) { return std::sin(degrees / kDegreesPerRadian); }

Number cmdCos(Number degrees) { return std::cos(degrees / kDegreesPerRadian); }

Number cmdTan(Number degrees) { return std::tan(degrees / kDegreesPerRadian); }

Number cmdArcSin(Number x) {
  // Inputs outside [-1, 1] clamp to the end angles instead of giving NaN, so 1.5 gives 90.
  if (x >= 1) return 90;
  if (x <= -1) return -90;
  return std::asin(x) * kDegreesPerRadian;
}

Number cmdArcCos(Number x) {
  if (x >= 1) return 0;
  if (x <= -1) return 180;
  return std::acos(x) * kDegreesPerRadian;
}

// Returns degrees in (-180, 180], with y before x as in atan2.
Number cmdArcTan2(Number y, Number x) { return std::atan2(y, x) * kDegreesPerRadian; }

Number cmdBoxesOverlap(Number x1, Number y1, Number w1, Number h1, Number x2, Number y2, Number w2, Number h2) {
  // Both axes must meet, so boxes that only touch along an edge still overlap. For example, x1=0,
  // w1=10 meets x2=10.
  return toTruth(intervalsMeet(x1, w1, x2, w2) && intervalsMeet(y1, h1, y2, h2));
}
