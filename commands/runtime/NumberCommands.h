// The numeric commands of the game's library: random numbers, integer remainder, absolute value,
// roots and powers, trigonometry in degrees and the box overlap test.
//
// Only cmdRandom has state: it draws from the process-wide ISAAC generator that start-up seeds.
#pragma once

#include "runtime/Number.h"

// A whole number from 0 to n inclusive (n as an unsigned 32-bit value; negative n gives 0).
Number cmdRandom(Number n);
// trunc(a) remainder trunc(b) with the sign of trunc(a); 0 when trunc(b) is 0.
Number cmdModulo(Number a, Number b);
// x without its sign when negative; -0 stays -0.
Number cmdAbs(Number x);
// The square root (NaN below 0, as the numeric library gives it).
Number cmdSqrt(Number x);
// x to the power y.
Number cmdPower(Number x, Number y);
// Sine, cosine and tangent of an angle in degrees.
Number cmdSin(Number degrees);
Number cmdCos(Number degrees);
Number cmdTan(Number degrees);
// Arcsine in degrees; 90 for x >= 1 and -90 for x <= -1, so no domain error.
Number cmdArcSin(Number x);
// Arccosine in degrees; 0 for x >= 1 and 180 for x <= -1.
Number cmdArcCos(Number x);
// The angle of (x, y) in degrees, -180 ... 180.
Number cmdArcTan2(Number y, Number x);
// 1 when the two boxes overlap or touch, else 0. A box covers min(x, x + w) ... max(x, x + w)
// (likewise y and h), so a negative width extends to the left.
Number cmdBoxesOverlap(Number x1, Number y1, Number w1, Number h1, Number x2, Number y2, Number w2, Number h2);
