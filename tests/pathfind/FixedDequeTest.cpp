// FixedDeque: ends in constant time, middle operations through the spare buffer, refusals.
#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <vector>

#include "tests/pathfind/FixedDeque.h"

namespace {

// Reads by logical position, front first, so the result does not depend on where the ring wraps.
std::vector<int> contents(FixedDeque<int>& deque) {
  std::vector<int> values;
  for (uint32_t i = 0; i < deque.size(); ++i) values.push_back(deque.at(i));
  return values;
}

TEST(FixedDeque, TwoMiddleInsertsFillACapacityFourDequeWhichThenRefusesEverything) {
  FixedDeque<int> deque;
  deque.setCapacity(4);
  deque.pushBack(1);
  deque.pushBack(2);
  EXPECT_TRUE(deque.insert(1, 10));
  // The middle insert copies through the spare buffer to [1, 20, 10, 2]. The new size, 4, equals
  // the capacity, so back wraps to slot 0 and meets front. Only the empty flag tells this full
  // ring from an empty one.
  EXPECT_TRUE(deque.insert(1, 20));
  EXPECT_EQ(contents(deque), (std::vector<int>{1, 20, 10, 2}));
  EXPECT_EQ(deque.frontSlot(), 0u);
  EXPECT_EQ(deque.backSlot(), 0u);
  EXPECT_FALSE(deque.isEmpty());
  EXPECT_TRUE(deque.isFull());
  // Positions 0 and 4 both land on slot 0, which is back, and are refused as full. Positions 1 to
  // 3 hit the full check before the middle copy, and 5 exceeds the size.
  for (uint32_t i = 0; i <= 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(deque.insert(i, 99));
  }
  deque.pushBack(99);
  EXPECT_EQ(contents(deque), (std::vector<int>{1, 20, 10, 2}));
}

TEST(FixedDeque, InsertAtZeroOnEmptyStoresAndPositionOneIsRefused) {
  FixedDeque<int> deque;
  deque.setCapacity(3);
  // With size 0, position 1 fails the i > size check. Position 0 is the back slot and is appended.
  EXPECT_FALSE(deque.insert(1, 7));
  EXPECT_TRUE(deque.isEmpty());
  EXPECT_TRUE(deque.insert(0, 7));
  EXPECT_EQ(contents(deque), (std::vector<int>{7}));
}

TEST(FixedDeque, PositionsBeyondTheSizeAreRefusedEvenWhereTheRingWrapsOntoAnEnd) {
  // In a ring of one slot, position 1 of an empty deque is the back slot again; in a ring of four
  // holding two, position 6 is the back slot and position 4 the front slot.
  FixedDeque<int> single;
  single.setCapacity(1);
  EXPECT_FALSE(single.insert(1, 5));
  EXPECT_TRUE(single.isEmpty());

  FixedDeque<int> deque;
  deque.setCapacity(4);
  deque.pushBack(1);
  deque.pushBack(2);
  // Both inserts fail the i > size check before any slot is compared. erase(2) fails because 2 is
  // not below the size.
  EXPECT_FALSE(deque.insert(6, 5));
  EXPECT_FALSE(deque.insert(4, 5));
  EXPECT_FALSE(deque.erase(2));
  EXPECT_EQ(contents(deque), (std::vector<int>{1, 2}));
}

TEST(FixedDeque, EraseOfTheLastRingSlotInAWrappedRingRemovesOnlyThatElement) {
  FixedDeque<int> deque;
  deque.setCapacity(5);
  for (int v : {0, 1, 2, 3, 4}) deque.pushBack(v);
  for (int n = 0; n < 3; ++n) EXPECT_TRUE(deque.erase(0));  // front moves to slot 3
  deque.pushBack(5);
  deque.pushBack(6);  // slots 0 and 1: the ring wraps
  ASSERT_EQ(deque.frontSlot(), 3u);
  ASSERT_EQ(contents(deque), (std::vector<int>{3, 4, 5, 6}));
  // Position 1 is neither the first nor the last element, so the middle path copies [3] and then
  // [5, 6] into the spare buffer. This leaves front at 0 and back at 3.
  EXPECT_TRUE(deque.erase(1));  // the element 4, in slot 4
  EXPECT_EQ(contents(deque), (std::vector<int>{3, 5, 6}));
  EXPECT_EQ(deque.frontSlot(), 0u);
  EXPECT_EQ(deque.backSlot(), 3u);
}

TEST(FixedDeque, EndOperationsWrapAroundBothWays) {
  FixedDeque<int> deque;
  deque.setCapacity(3);
  EXPECT_TRUE(deque.insert(0, 1));  // appended at slot 0
  EXPECT_TRUE(deque.insert(0, 2));  // front moves down to slot 2
  EXPECT_EQ(deque.frontSlot(), 2u);
  EXPECT_TRUE(deque.insert(2, 3));  // appended at slot 1: full
  EXPECT_TRUE(deque.isFull());
  EXPECT_EQ(contents(deque), (std::vector<int>{2, 1, 3}));
  // back steps from slot 2 to 1, then to 0, then wraps to 2, where it meets front and the deque
  // becomes empty.
  deque.popBack();
  deque.popBack();
  deque.popBack();
  EXPECT_TRUE(deque.isEmpty());
  deque.popBack();  // nothing to remove: stays empty
  EXPECT_TRUE(deque.isEmpty());
  EXPECT_EQ(deque.size(), 0u);
}

TEST(FixedDeque, ZeroCapacityRefusesEverything) {
  // A default-constructed deque has capacity 0 until setCapacity is called.
  FixedDeque<int> deque;
  EXPECT_FALSE(deque.insert(0, 1));
  deque.pushBack(1);
  EXPECT_TRUE(deque.isEmpty());
  EXPECT_FALSE(deque.erase(0));
  deque.setCapacity(2);
  deque.pushBack(1);
  // setCapacity(0) drops the held element, frees both buffers, and leaves a deque that refuses
  // inserts again.
  deque.setCapacity(0);
  EXPECT_TRUE(deque.isEmpty());
  EXPECT_FALSE(deque.insert(0, 1));
}

// Random operations against std::deque; middle operations must also leave the ring unwrapped
// from slot 0.
TEST(FixedDeque, AgreesWithAModelOverRandomOperations) {
  std::mt19937 random(42);
  for (uint32_t capacity : {1u, 2u, 3u, 7u, 16u}) {
    SCOPED_TRACE(capacity);
    FixedDeque<int> deque;
    deque.setCapacity(capacity);
    std::deque<int> model;
    for (int step = 0; step < 4000; ++step) {
      const uint32_t size = static_cast<uint32_t>(model.size());
      // Positions run from 0 to size + 1, so both the one-past-the-end position (accepted) and one
      // beyond it (refused) are exercised.
      const uint32_t position = random() % (size + 2);
      const int value = step;
      switch (random() % 4) {
        case 0: {
          const bool accepted = deque.insert(position, value);
          // An insert succeeds only at a position up to the size while there is room.
          const bool expected = position <= size && size < capacity;
          ASSERT_EQ(accepted, expected) << "insert at " << position << " of " << size;
          if (accepted) {
            model.insert(model.begin() + position, value);
            if (position != 0 && position != size) {
              EXPECT_EQ(deque.frontSlot(), 0u);
              // After a middle insert the ring starts at slot 0. back is the new size modulo the
              // capacity, so capacity 7 holding 6 ends at slot 0.
              EXPECT_EQ(deque.backSlot(), (size + 1) % capacity);
            }
          }
          break;
        }
        case 1: {
          const bool accepted = deque.erase(position);
          ASSERT_EQ(accepted, position < size) << "erase at " << position << " of " << size;
          if (accepted) {
            model.erase(model.begin() + position);
            if (position != 0 && position + 1 != size) {
              EXPECT_EQ(deque.frontSlot(), 0u);
              // After a middle erase the new size, size - 1, is also the back slot, since front is
              // 0.
              EXPECT_EQ(deque.backSlot(), size - 1);
            }
          }
          break;
        }
        case 2:
          deque.pushBack(value);
          // pushBack ignores a full deque without reporting it, so the model grows only when there
          // is room.
          if (size < capacity) model.push_back(value);
          break;
        default:
          deque.popBack();
          // popBack on an empty deque does nothing, matching the guard on the model.
          if (size > 0) model.pop_back();
          break;
      }
      ASSERT_EQ(deque.size(), model.size());
      ASSERT_EQ(deque.isEmpty(), model.empty());
      ASSERT_EQ(deque.isFull(), model.size() == capacity);
      ASSERT_EQ(contents(deque), std::vector<int>(model.begin(), model.end()));
    }
  }
}

}  // namespace
