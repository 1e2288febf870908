// RuntimeArray dimensioning, storage order, redimensioning and the bounds rules that end the program.
#include <gtest/gtest.h>

#include "runtime/RuntimeArray.h"

namespace {

// A bad access ends the process through the runtime error path; without start-up's handler the
// value layer prints the code on standard error and exits with the code as its status, as the end
// sequence does.
#define EXPECT_RUNTIME_ERROR(statement, code) \
  EXPECT_EXIT(statement, testing::ExitedWithCode(code), "runtime error " #code)

TEST(RuntimeArray, CapacityRoundsToEightAboveTheCount) {
  const struct {
    Number extent;
    int32_t capacity;
  } cases[] = {{0, 8}, {7, 8}, {8, 16}, {24, 32}, {25, 32}, {256, 264}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extent);
    NumberArray a;
    a.dimension(c.extent);
    EXPECT_EQ(a.allocatedCapacity(), c.capacity);
  }
}

TEST(RuntimeArray, FirstIndexVariesFastest) {
  NumberArray a;
  a.dimension(5, 5);
  a.element(2, 4) = 42;
  EXPECT_EQ(a.storage()[22], 42);
  EXPECT_EQ(a.dimensions(), 2);
  EXPECT_EQ(a.bounds(1), 5);
}

TEST(RuntimeArray, BoundsOfUnusedDimensionNumbersAreZero) {
  NumberArray a;
  a.dimension(3, 4, 5, 6);
  EXPECT_EQ(a.bounds(-1), 0);
  EXPECT_EQ(a.bounds(4), 0);
  EXPECT_EQ(a.bounds(3), 6);
  EXPECT_EQ(a.dimensions(), 4);
}

TEST(RuntimeArray, DimensionClearsEvenWithTheSameExtents) {
  NumberArray numbers;
  numbers.dimension(4);
  numbers.element(3) = 9;
  numbers.dimension(4);
  EXPECT_EQ(numbers.element(3), 0);

  StringArray texts;
  texts.dimension(40);
  texts.element(39) = "x";
  texts.dimension(40);
  EXPECT_STREQ(texts.element(39).cStr(), "");
}

TEST(RuntimeArray, LargeNumberArraysLeaveTheInlineStore) {
  NumberArray a;
  a.dimension(100);
  a.element(99) = 1;
  a.dimension(3);  // reuses the larger block
  EXPECT_EQ(a.allocatedCapacity(), 104);
  EXPECT_EQ(a.element(2), 0);
}

TEST(RuntimeArray, RedimensionKeepsTheCommonElements) {
  NumberArray a;
  a.dimension(5);
  for (int i = 0; i < 5; ++i) a.element(i) = i + 1;
  a.redimension(3);
  EXPECT_EQ(a.bounds(0), 3);
  a.redimension(8);
  EXPECT_EQ(a.bounds(0), 8);
  const Number expected[] = {1, 2, 3, 0, 0, 0, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(a.element(i), expected[i]) << i;
}

TEST(RuntimeArray, RedimensionTwoDimensionsToOneKeepsTheFirstRow) {
  StringArray a;
  a.dimension(30, 2);
  a.element(29, 0) = "keep";
  a.element(29, 1) = "drop";
  a.redimension(30);
  EXPECT_STREQ(a.element(29).cStr(), "keep");
  a.redimension(30, 3);
  EXPECT_STREQ(a.element(29, 0).cStr(), "keep");
  EXPECT_STREQ(a.element(29, 2).cStr(), "");
}

TEST(RuntimeArray, RedimensionAcrossStorageKinds) {
  NumberArray a;
  a.dimension(4, 4);
  a.element(3, 3) = 7;
  a.redimension(10, 10);
  EXPECT_EQ(a.element(3, 3), 7);
  a.redimension(2, 2);
  a.redimension(4, 4);
  EXPECT_EQ(a.element(3, 3), 0);
}

TEST(RuntimeArray, CopyAndFill) {
  NumberArray source;
  source.fillFromList({1, 2, 3});
  NumberArray target;
  target.copyFrom(source);
  EXPECT_EQ(target.bounds(0), 3);
  EXPECT_EQ(target.element(2), 3);
}

TEST(RuntimeArray, IndicesAreTruncatedTowardZero) {
  NumberArray a;
  a.dimension(5, 3);
  for (int i = 0; i < 15; ++i) a.storage()[i] = i;
  const struct {
    Number i, j, k;
    Number value;
  } cases[] = {{-0.5, 0, 0, 0}, {4.99, 2.9, 0, 14}, {NAN, 1, 0, 5}, {1, NAN, 0, 1}, {2, 1, 0.9, 7}, {3, -0.9, -0.1, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.i << ',' << c.j << ',' << c.k);
    EXPECT_EQ(a.element(c.i, c.j, c.k), c.value);
    // The shorter forms have their own fast paths; where they name the same element they must agree.
    const bool kIsZero = toInt32(c.k) == 0, jIsZero = toInt32(c.j) == 0;
    if (kIsZero) {
      EXPECT_EQ(a.element(c.i, c.j), c.value);
    }
    if (kIsZero && jIsZero) {
      EXPECT_EQ(a.element(c.i), c.value);
    }
  }
  EXPECT_EQ(a.element(NAN), 0);
  EXPECT_EQ(a.element(-0.99), 0);
}

TEST(RuntimeArray, ANaNExtentIsAnUnusedDimension) {
  NumberArray a;
  a.dimension(3, NAN);
  EXPECT_EQ(a.bounds(1), 0);
  EXPECT_EQ(a.allocatedCapacity(), 8);
  a.element(2) = 1;
  EXPECT_EQ(a.element(2, 0), 1);
}

TEST(RuntimeArrayDeathTest, UseBeforeDimensioningIsError8) {
  NumberArray a;
  EXPECT_RUNTIME_ERROR(a.element(0), 8);
  NumberArray empty;
  empty.dimension(0);
  EXPECT_EQ(empty.bounds(0), 0);
  EXPECT_RUNTIME_ERROR(empty.element(0), 8);
}

TEST(RuntimeArrayDeathTest, BadIndicesAreError9) {
  NumberArray a;
  a.dimension(25);
  a.element(24) = 1;                       // allowed
  EXPECT_RUNTIME_ERROR(a.element(25), 9);  // storage exists, but beyond the extent
  EXPECT_RUNTIME_ERROR(a.element(-1), 9);
  EXPECT_RUNTIME_ERROR(a.element(0, 1), 9);  // unused dimension must be indexed 0
  NumberArray b;
  b.dimension(2, 3);
  EXPECT_RUNTIME_ERROR(b.element(1, 3), 9);
  EXPECT_RUNTIME_ERROR(b.element(2, 0), 9);
  EXPECT_RUNTIME_ERROR(b.element(1e10, 0), 9);
  NumberArray negative;
  negative.dimension(4, -2);  // a negative extent admits no index at all
  EXPECT_RUNTIME_ERROR(negative.element(0, 0), 9);
  EXPECT_RUNTIME_ERROR(negative.element(0), 9);  // even naming only the first dimension
  EXPECT_RUNTIME_ERROR(a.element(2147483648.0), 9);
  EXPECT_RUNTIME_ERROR(a.element(-1e300), 9);
}

TEST(RuntimeArrayDeathTest, UnrepresentableSizeIsError7) {
  NumberArray a;
  EXPECT_RUNTIME_ERROR(a.dimension(1e6, 1e6, 1e6), 7);
  StringArray s;
  s.dimension(NAN);  // not a size: an empty array
  EXPECT_RUNTIME_ERROR(s.element(0), 8);
  EXPECT_RUNTIME_ERROR(a.dimension(3e9), 7);
}

}  // namespace
