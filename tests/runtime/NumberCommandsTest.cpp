// The numeric commands: remainder, absolute value, degree trigonometry, the box test and the
// range and reproducibility of cmdRandom.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "commands/runtime/NumberCommands.h"
#include "runtime/IsaacGenerator.h"

namespace {

// The cases trace a truncating remainder that keeps the dividend's sign: -7 mod 3 gives -1, and
// 7.9 mod 2.9 becomes 7 mod 2 = 1. A divisor of 0.9 truncates to 0 and yields 0, with no fault,
// and a NaN operand also yields 0. 1e20 saturates to 2147483647, whose remainder by 10 is 7.
TEST(Modulo, TruncatesAndKeepsTheDividendsSign) {
  const struct {
    Number a, b, result;
  } cases[] = {
      {7, 3, 1},
      {-7, 3, -1},
      {7, -3, 1},
      {7, 0, 0},
      {7, 0.9, 0},
      {7.9, 2.9, 1},
      {NAN, 3, 0},
      {7, NAN, 0},
      {1e20, 10, 7},           // saturates to 2147483647
      {-2147483648.0, -1, 0},  // the one quotient that overflows
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " mod " << c.b);
    EXPECT_EQ(cmdModulo(c.a, c.b), c.result);
  }
}

// Only values below zero are negated, so -0.0 comes back with its sign bit still set and NaN comes
// back as NaN.
TEST(Abs, ClearsTheSignOfNegativesOnly) {
  EXPECT_EQ(cmdAbs(-2.5), 2.5);
  EXPECT_EQ(cmdAbs(3), 3);
  EXPECT_TRUE(std::signbit(cmdAbs(-0.0)));  // -0 is not below 0
  EXPECT_TRUE(std::isnan(cmdAbs(NAN)));
}

TEST(Trigonometry, WorksInDegrees) {
  EXPECT_NEAR(cmdSin(90), 1, 1e-12);
  EXPECT_NEAR(cmdCos(180), -1, 1e-12);
  EXPECT_NEAR(cmdTan(45), 1, 1e-12);
  // The expected 135 and -135 fit the first argument acting as y and the second as x, with the
  // result in degrees on the -180 to 180 range.
  EXPECT_NEAR(cmdArcTan2(1, -1), 135, 1e-9);
  EXPECT_NEAR(cmdArcTan2(-1, -1), -135, 1e-9);
  EXPECT_NEAR(cmdSqrt(2) * cmdSqrt(2), 2, 1e-12);
  EXPECT_EQ(cmdPower(2, 10), 1024);
}

TEST(Trigonometry, InverseFunctionsClampOutsideTheirDomain) {
  const struct {
    Number x, arcSin, arcCos;
  } cases[] = {{1.5, 90, 0}, {1, 90, 0}, {-1, -90, 180}, {-2, -90, 180}, {0, 0, 90}, {0.5, 30, 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_NEAR(cmdArcSin(c.x), c.arcSin, 1e-9);
    EXPECT_NEAR(cmdArcCos(c.x), c.arcCos, 1e-9);
  }
}

// Each box is four values, x, y, width and height, and edges that only touch count as overlapping.
// A negative size runs back from the start, so x 20 with width -10 spans 10 to 20.
TEST(BoxesOverlap, TouchingCountsAndNegativeSizesExtendBackwards) {
  const struct {
    Number box[8];
    Number result;
  } cases[] = {
      {{0, 0, 10, 10, 10, 0, 5, 5}, 1},    // shared edge
      {{0, 0, 10, 10, 11, 0, 5, 5}, 0},    // one pixel apart
      {{0, 0, 10, 10, 10, 10, 5, 5}, 1},   // shared corner
      {{0, 0, 10, 10, 2, 2, 3, 3}, 1},     // inside
      {{20, 0, -10, 10, 5, 0, 4, 4}, 0},   // 10 ... 20 against 5 ... 9
      {{20, 0, -10, 10, 5, 0, 5, 4}, 1},   // 10 ... 20 against 5 ... 10
      {{0, 0, 10, 10, 0, 11, 10, 10}, 0},  // apart vertically only
      {{0, 20, 10, -5, 0, 10, 5, 5}, 1},   // 15 ... 20 against 10 ... 15
  };
  for (const auto& c : cases) {
    const Number* b = c.box;
    SCOPED_TRACE(testing::Message() << b[0] << ',' << b[1] << ',' << b[2] << ',' << b[3] << " / " << b[4] << ',' << b[5]
                                    << ',' << b[6] << ',' << b[7]);
    EXPECT_EQ(cmdBoxesOverlap(b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]), c.result);
  }
}

// Reseeding the shared generator before each test gives every test the same stream, whatever order
// the tests run in.
class RandomCommand : public testing::Test {
 protected:
  void SetUp() override { randomGenerator().seed(20240601); }
};

TEST_F(RandomCommand, StaysWithinZeroToNInclusive) {
  std::set<Number> seen;
  for (int n = 0; n < 2000; ++n) {
    const Number value = cmdRandom(12);
    ASSERT_GE(value, 0);
    ASSERT_LE(value, 12);
    ASSERT_EQ(value, std::trunc(value));
    seen.insert(value);
  }
  // 2000 draws from 0 to 12 are expected to reach all 13 values, which shows the upper bound is
  // inclusive.
  EXPECT_EQ(seen.size(), 13u);
}

TEST_F(RandomCommand, ZeroAndNegativeBoundsGiveZero) {
  for (int n = 0; n < 50; ++n) {
    EXPECT_EQ(cmdRandom(0), 0);
    EXPECT_EQ(cmdRandom(-5), 0);
    EXPECT_EQ(cmdRandom(NAN), 0);
  }
}

// The copy advances in step with the shared generator, one generate per draw, so it predicts each
// result. Bounds of 4294967295 and above return the raw word, and a bound of 99 returns the word
// modulo 100.
TEST_F(RandomCommand, TheLargestBoundGivesTheWholeWord) {
  IsaacGenerator copy = randomGenerator();
  copy.generate();
  EXPECT_EQ(cmdRandom(4294967295.0), copy.result(0));
  copy.generate();
  EXPECT_EQ(cmdRandom(1e12), copy.result(0));
  copy.generate();
  EXPECT_EQ(cmdRandom(99), copy.result(0) % 100);
}

// Reseeding with the same value must repeat the 30 draws, and a different seed must give a
// different sequence.
TEST_F(RandomCommand, AFixedSeedGivesTheSameStream) {
  std::vector<Number> first;
  for (int n = 0; n < 30; ++n) first.push_back(cmdRandom(12));
  randomGenerator().seed(20240601);
  for (int n = 0; n < 30; ++n) EXPECT_EQ(cmdRandom(12), first[n]) << n;
  randomGenerator().seed(20240602);
  std::vector<Number> other;
  for (int n = 0; n < 30; ++n) other.push_back(cmdRandom(12));
  EXPECT_NE(other, first);
}

}  // namespace
