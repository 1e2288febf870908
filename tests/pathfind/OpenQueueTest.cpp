// OpenQueue: pop order by priority then queueing order, requeueing, the limit, storage growth and
// the dropping of stale entries, renumbering.
#include <gtest/gtest.h>

#include <algorithm>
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
    ASSERT_TRUE(queue.setLimit(kCells, &cells));
  }

  // What the planner does with a popped cell.
  int32_t popAndClose() {
    const int32_t cell = queue.pop();
    cells.close(cell);
    return cell;
  }

  static constexpr int32_t kCells = 4096;
  CellTable cells;
  OpenQueue queue;
};

// Random pushes, requeues and pops against an ordered map keyed on (priority, order of queueing).
// Few cells and few priorities make many ties and many requeues of the same cell, so stale entries
// pile up and must be dropped without disturbing the order; the storage stays within twice the live
// entries.
TEST_F(OpenQueueTest, PopsInPriorityThenQueueingOrder) {
  for (const int32_t cellRange : {64, kCells}) {
    SCOPED_TRACE(cellRange);
    cells.clear();
    queue.clear();
    std::mt19937 random(3);
    std::map<std::pair<float, uint64_t>, int32_t> model;
    std::map<int32_t, std::pair<float, uint64_t>> keyOf;
    uint64_t order = 0;
    for (int step = 0; step < 60000; ++step) {
      const int32_t cell = static_cast<int32_t>(random() % cellRange);
      const float f = static_cast<float>(random() % 6);
      const int action = static_cast<int>(random() % 4);
      if (action == 0 && keyOf.count(cell) == 0) {
        ASSERT_TRUE(queue.reserve());
        queue.push(cell, f);
        keyOf[cell] = {f, order++};
        model[keyOf[cell]] = cell;
      } else if (action <= 2 && keyOf.count(cell) != 0) {
        ASSERT_TRUE(queue.reserve());
        queue.requeue(cell, f);
        model.erase(keyOf[cell]);
        keyOf[cell] = {f, order++};
        model[keyOf[cell]] = cell;
      } else if (action == 3 && !model.empty()) {
        const int32_t expected = model.begin()->second;
        ASSERT_EQ(popAndClose(), expected);
        model.erase(model.begin());
        keyOf.erase(expected);
      }
      ASSERT_EQ(queue.size(), model.size());
      ASSERT_LE(queue.storedCount(), std::max<uint32_t>(1024, 2 * queue.size() + 2));
    }
  }
}

TEST_F(OpenQueueTest, GrowsPastItsFirstStorage) {
  std::mt19937 random(5);
  std::vector<std::pair<float, int32_t>> expected;
  for (int32_t cell = 0; cell < kCells; ++cell) {
    const float f = static_cast<float>(random() % 100) / 4.0f;
    ASSERT_TRUE(queue.reserve());
    queue.push(cell, f);
    expected.push_back({f, cell});  // cells are pushed in order, so ties sort by cell
  }
  std::sort(expected.begin(), expected.end());
  for (const auto& [f, cell] : expected) ASSERT_EQ(popAndClose(), cell) << f;
  EXPECT_TRUE(queue.isEmpty());
}

TEST_F(OpenQueueTest, IsFullAtItsLimitOfLiveEntries) {
  OpenQueue small;
  ASSERT_TRUE(small.setLimit(2, &cells));
  for (int32_t cell : {1, 2}) {
    EXPECT_FALSE(small.isFull());
    ASSERT_TRUE(small.reserve());
    small.push(cell, 1.0f);
  }
  EXPECT_TRUE(small.isFull());
  // A requeue replaces an entry rather than adding one.
  ASSERT_TRUE(small.reserve());
  small.requeue(1, 2.0f);
  EXPECT_EQ(small.size(), 2u);
  EXPECT_EQ(small.pop(), 2);
  cells.close(2);
  EXPECT_FALSE(small.isFull());
  OpenQueue none;
  ASSERT_TRUE(none.setLimit(0, &cells));
  EXPECT_TRUE(none.isFull());
}

TEST_F(OpenQueueTest, NegativeZeroTiesWithZero) {
  for (const auto& [cell, f] : {std::pair{5, 0.0f}, {6, -0.0f}, {7, -1.0f}}) {
    ASSERT_TRUE(queue.reserve());
    queue.push(cell, f);
  }
  EXPECT_EQ(popAndClose(), 7);
  EXPECT_EQ(popAndClose(), 5);  // queued first among equal priorities
  EXPECT_EQ(popAndClose(), 6);
}

// When the queueing numbers run out, the live entries are numbered again in their order, so ties
// keep being served first come, first served, and the stale entries are dropped.
TEST_F(OpenQueueTest, RenumberingKeepsTheOrderOfTies) {
  queue.continueNumberingAt(UINT32_MAX - 5);
  for (int32_t cell = 0; cell < 12; ++cell) {
    ASSERT_TRUE(queue.reserve());
    queue.push(cell, cell % 2 == 0 ? 1.0f : 2.0f);
  }
  ASSERT_TRUE(queue.reserve());
  queue.requeue(0, 1.0f);  // cell 0 goes behind the other ties
  EXPECT_EQ(queue.size(), 12u);
  for (int32_t expected : {2, 4, 6, 8, 10, 0, 1, 3, 5, 7, 9, 11}) EXPECT_EQ(popAndClose(), expected);
  EXPECT_TRUE(queue.isEmpty());
}

}  // namespace
