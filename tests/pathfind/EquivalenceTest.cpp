// AStarPlanner against the plain reference search (sorted deque with bisection, hashed closed
// set): on random problems and settings, including budgets small enough to stop the search, both
// give the same route, cost, and node counts.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "PathTestMaps.h"
#include "ReferencePlanner.h"
#include "pathfind/AStarPlanner.h"

namespace {

// Walks the parent links from the goal, so the list comes out goal first. Comparing two such lists
// still checks the whole route. A null result gives an empty list, so two failed searches compare
// equal.
std::vector<std::pair<int32_t, int32_t>> routeOf(const Node* goal) {
  std::vector<std::pair<int32_t, int32_t>> cells;
  for (const Node* node = goal; node != nullptr; node = node->parent) cells.push_back({node->x, node->y});
  return cells;
}

// Copies the float's bits so the cost check is exact. Equal bit patterns tell 0.0 from -0.0, and a
// NaN cost matches a NaN cost, which operator== on floats would not.
uint32_t bitsOf(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// Six of the eight draws pick a fixed value: zero, one, a half, a negative, one above one, or NaN.
// The other two give a fraction from 0 to 0.999 in steps of 0.001.
float randomWeight(std::mt19937& random) {
  switch (random() % 8) {
    case 0:
      return 0.0f;
    case 1:
      return 1.0f;
    case 2:
      return 0.5f;
    case 3:
      return -2.0f;
    case 4:
      return 3.0f;
    case 5:
      return std::numeric_limits<float>::quiet_NaN();
    default:
      return static_cast<float>(random() % 1000) / 1000.0f;
  }
}

TEST(PlannerEquivalence, SameResultsAsTheReferenceSearch) {
  // The seed is fixed, so every run replays the same 600 problems and the trial number in a
  // failure trace can be reproduced.
  std::mt19937 random(99);
  for (int trial = 0; trial < 600; ++trial) {
    // Every 50th trial (0, 50, 100, ...) allows sides up to 120 cells. The others stay at 40 or
    // less.
    const int32_t width = 1 + static_cast<int32_t>(random() % (trial % 50 == 0 ? 120 : 40));
    const int32_t height = 1 + static_cast<int32_t>(random() % (trial % 50 == 0 ? 120 : 40));
    const int32_t cells = width * height;
    // The fraction argument ranges from 0.00 to 0.44.
    const NumberArray map = randomMap(random, width, height, (random() % 45) / 100.0, random() % 2 == 0);

    PlanRequest request;
    request.startX = random() % width;
    request.startY = random() % height;
    request.goalX = random() % width;
    request.goalY = random() % height;
    request.allowDiagonal = random() % 3 == 0;
    request.scaleDiagonal = random() % 2 == 0;
    // One trial in four gets a budget from 1 to the cell count, which can stop the search before
    // the goal. The others pass 0.
    request.nodeBudget = random() % 4 == 0 ? 1 + static_cast<int32_t>(random() % cells) : 0;
    // Chosen the same way, from 1 to cells / 3 + 1. For example, a 10 x 10 map gives 1 to 34.
    request.openCapacity = random() % 4 == 0 ? 1 + static_cast<int32_t>(random() % (cells / 3 + 1)) : 0;
    request.hashBits = static_cast<int32_t>(random() % 13);
    request.heuristicWeight = randomWeight(random);
    request.width = width;
    request.height = height;
    request.cells = map.storage();
    SCOPED_TRACE(testing::Message() << "trial " << trial << ": " << width << " x " << height << ", weight "
                                    << request.heuristicWeight << ", diagonal " << request.allowDiagonal << ", nodes "
                                    << request.nodeBudget << ", open " << request.openCapacity);

    AStarPlanner planner;
    ReferencePlanner reference;
    // Both planners must accept or refuse the same settings. A refused request has nothing to
    // search, so the trial ends there.
    const bool configured = planner.configure(request);
    ASSERT_EQ(configured, reference.configure(request));
    if (!configured) continue;
    // Each planner searches twice, with reset in between, so any leftover state that changes the
    // second search shows up as a mismatch.
    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(run);
      planner.start();
      reference.start();
      planner.search();
      reference.search();
      ASSERT_EQ(routeOf(planner.resultNode()), routeOf(reference.resultNode()));
      // The routes are already equal here, so the reference result is non-null too and both costs
      // can be read.
      if (planner.resultNode() != nullptr) {
        ASSERT_EQ(bitsOf(planner.resultNode()->g), bitsOf(reference.resultNode()->g));
      }
      ASSERT_EQ(planner.searchCallCount(), reference.searchCallCount());
      ASSERT_EQ(planner.openCount(), reference.openCount());
      ASSERT_EQ(planner.closedCount(), reference.closedCount());
      ASSERT_EQ(planner.usedNodeCount(), reference.usedNodes());
      planner.reset();
      reference.reset();
    }
  }
}

}  // namespace
