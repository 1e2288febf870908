// OpenQueue: pop order by priority then queueing order, requeueing, capacity, renumbering.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "pathfind/OpenQueue.h"

namespace {

class OpenQueueTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cells.allocate(kCells));
    ASSERT_TRUE(queue.setCapacity(kCells, &cells));
  }

  int32_t positionOf(int32_t cell) { return cells[cell].state - CellTable::kOpenBase; }

  static constexpr int32_t kCells = 64;
  CellTable cells;
  OpenQueue queue;
};

// Random pushes, requeues and pops against an ordered map keyed on (priority, order of queueing).
TEST_F(OpenQueueTest, PopsInPriorityThenQueueingOrder) {
  std::mt19937 random(3);
  std::map<std::pair<float, uint64_t>, int32_t> model;
  std::map<int32_t, std::pair<float, uint64_t>> keyOf;
  uint64_t order = 0;
  for (int step = 0; step < 20000; ++step) {
    const int32_t cell = static_cast<int32_t>(random() % kCells);
    const float f = static_cast<float>(random() % 6);  // few priorities: many ties
    const int action = static_cast<int>(random() % 3);
    if (action == 0 && keyOf.count(cell) == 0) {
      ASSERT_TRUE(queue.push(cell, f));
      keyOf[cell] = {f, order++};
      model[keyOf[cell]] = cell;
    } else if (action == 1 && keyOf.count(cell) != 0) {
      queue.requeue(positionOf(cell), f);
      model.erase(keyOf[cell]);
      keyOf[cell] = {f, order++};
      model[keyOf[cell]] = cell;
    } else if (action == 2 && !model.empty()) {
      const int32_t expected = model.begin()->second;
      ASSERT_EQ(queue.pop(), expected);
      model.erase(model.begin());
      keyOf.erase(expected);
      cells[expected].state = CellTable::kClosed;
    }
    ASSERT_EQ(queue.size(), model.size());
  }
}

TEST_F(OpenQueueTest, RefusesPushesBeyondItsCapacity) {
  OpenQueue small;
  ASSERT_TRUE(small.setCapacity(2, &cells));
  EXPECT_TRUE(small.push(1, 1.0f));
  EXPECT_TRUE(small.push(2, 1.0f));
  EXPECT_FALSE(small.push(3, 0.0f));
  EXPECT_EQ(small.size(), 2u);
  EXPECT_EQ(small.pop(), 1);
  EXPECT_TRUE(small.push(3, 0.0f));
  EXPECT_EQ(small.pop(), 3);
  OpenQueue none;
  ASSERT_TRUE(none.setCapacity(0, &cells));
  EXPECT_FALSE(none.push(1, 1.0f));
}

TEST_F(OpenQueueTest, NegativeZeroTiesWithZero) {
  ASSERT_TRUE(queue.push(5, 0.0f));
  ASSERT_TRUE(queue.push(6, -0.0f));
  ASSERT_TRUE(queue.push(7, -1.0f));
  EXPECT_EQ(queue.pop(), 7);
  EXPECT_EQ(queue.pop(), 5);  // queued first among equal priorities
  EXPECT_EQ(queue.pop(), 6);
}

// When the queueing numbers run out, the entries are numbered again in their order, so ties keep
// being served first come, first served.
TEST_F(OpenQueueTest, RenumberingKeepsTheOrderOfTies) {
  queue.continueNumberingAt(UINT32_MAX - 5);
  for (int32_t cell = 0; cell < 12; ++cell) ASSERT_TRUE(queue.push(cell, cell % 2 == 0 ? 1.0f : 2.0f));
  queue.requeue(positionOf(0), 1.0f);  // cell 0 goes behind the other ties
  for (int32_t expected : {2, 4, 6, 8, 10, 0, 1, 3, 5, 7, 9, 11}) EXPECT_EQ(queue.pop(), expected);
}

}  // namespace
