// AStarPlanner through its own interface: problem set-up, the cost grid, the node life cycle,
// diagonals, tie order and small budgets.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "PathTestMaps.h"
#include "pathfind/AStarPlanner.h"

namespace {

// The helper fixes scaled diagonals and 8 hash bits, and leaves the other request fields, such as
// allowDiagonal, nodeBudget and openCapacity, at their defaults. cells points into the map's
// storage, so the map must outlive the request.
PlanRequest requestFor(const NumberArray& map, int32_t sx, int32_t sy, int32_t gx, int32_t gy, float weight = 0.5f) {
  PlanRequest request;
  request.startX = sx;
  request.startY = sy;
  request.goalX = gx;
  request.goalY = gy;
  request.scaleDiagonal = true;
  request.hashBits = 8;
  request.heuristicWeight = weight;
  request.width = map.extent(0);
  request.height = map.extent(1);
  request.cells = map.storage();
  return request;
}

// The walk runs along the parent links from the result node, and each cell is inserted at the
// front, so the start comes first. There is no result when the vector is empty.
std::vector<std::pair<int32_t, int32_t>> route(const Planner& planner) {
  std::vector<std::pair<int32_t, int32_t>> cells;
  for (const Node* node = planner.resultNode(); node != nullptr; node = node->parent)
    cells.insert(cells.begin(), {node->x, node->y});
  return cells;
}

struct RejectCase {
  std::string name;
  int32_t sx, sy, gx, gy;
};

TEST(Planner, ConfigureRejectsEndsOutsideTheMapAndStartEqualToGoal) {
  const NumberArray map = mapFromRows({"111", "111"});
  // Each case puts one end just outside the 3 x 2 map on a different side, or makes the start
  // equal to the goal.
  const RejectCase cases[] = {{"start left", -1, 0, 2, 1},
                              {"start below", 0, 2, 2, 1},
                              {"goal right", 0, 0, 3, 1},
                              {"goal above", 0, 0, 2, -1},
                              {"start is goal", 1, 1, 1, 1}};
  for (const RejectCase& c : cases) {
    SCOPED_TRACE(c.name);
    AStarPlanner planner;
    EXPECT_FALSE(planner.configure(requestFor(map, c.sx, c.sy, c.gx, c.gy)));
  }
}

TEST(Planner, ConfigureRejectsMapsWithoutPassableCellsAndBadSizes) {
  // '0' and '#' both become 0, so no cell is passable.
  const NumberArray walls = mapFromRows({"0#0", "###"});
  AStarPlanner planner;
  EXPECT_FALSE(planner.configure(requestFor(walls, 0, 0, 2, 1)));

  const NumberArray map = mapFromRows({"111", "111"});
  PlanRequest request = requestFor(map, 0, 0, 2, 1);
  // A negative node budget, a negative open capacity and a null cell pointer are each rejected on
  // an otherwise valid request.
  request.nodeBudget = -1;
  EXPECT_FALSE(planner.configure(request));
  request = requestFor(map, 0, 0, 2, 1);
  request.openCapacity = -1;
  EXPECT_FALSE(planner.configure(request));
  request = requestFor(map, 0, 0, 2, 1);
  request.cells = nullptr;
  EXPECT_FALSE(planner.configure(request));

  // A rejected problem cannot be started into a search of its own.
  planner.start();
  // search reports the search as finished at once and yields no result.
  EXPECT_TRUE(planner.search());
  EXPECT_EQ(planner.resultNode(), nullptr);
}

TEST(Planner, GridScalesCostsToTheLargestValueAndMarksWalls) {
  NumberArray map;
  map.dimension(6, 1);
  // The largest value is 4, and a cell costs 1 + value / 4: 4 gives 2 and 2 gives 1.5. Zero,
  // negative, the tiny positive value and NaN are all expected to be blocked.
  const double values[6] = {4, 2, 0, -3, 1e-60, std::numeric_limits<double>::quiet_NaN()};
  for (int32_t x = 0; x < 6; ++x) map.at(x, 0) = values[x];
  AStarPlanner planner;
  ASSERT_TRUE(planner.configure(requestFor(map, 0, 0, 1, 0)));
  EXPECT_EQ(planner.gridCost(0, 0), 2.0f);
  EXPECT_EQ(planner.gridCost(1, 0), 1.5f);
  for (int32_t x = 2; x < 6; ++x) EXPECT_EQ(planner.gridCost(x, 0), Planner::kBlocked) << x;
}

// Equal values give 1 + v / v = 2 per cell. From (0, 0) to (3, 2) takes 5 steps, so the cost is
// 10; the path has 6 cells, start included.
TEST(Planner, EqualPassableValuesMakeEveryStepCostTwoWhateverTheirScale) {
  for (double value : {0.001, 1.0, 7.0, 1e300}) {
    SCOPED_TRACE(value);
    NumberArray map;
    map.dimension(4, 3);
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 4; ++x) map.at(x, y) = value;
    AStarPlanner planner;
    ASSERT_TRUE(planner.configure(requestFor(map, 0, 0, 3, 2)));
    EXPECT_EQ(planner.gridCost(2, 1), 2.0f);
    planner.start();
    planner.search();
    EXPECT_EQ(planner.pathCost(), 10.0f);
    EXPECT_EQ(planner.pathLength(), 6);
  }
}

// Infinity and 1e300 both cost 2, while 1 costs 1 next to them. The path cost of 3 is 2 for
// entering (1, 0) plus 1 for entering (2, 0); the start cell is not charged.
TEST(Planner, HugeValuesSaturateInsteadOfPoisoningTheCosts) {
  NumberArray map;
  map.dimension(3, 1);
  map.at(0, 0) = std::numeric_limits<double>::infinity();
  map.at(1, 0) = 1e300;
  map.at(2, 0) = 1;
  AStarPlanner planner;
  ASSERT_TRUE(planner.configure(requestFor(map, 0, 0, 2, 0)));
  EXPECT_EQ(planner.gridCost(0, 0), 2.0f);
  EXPECT_EQ(planner.gridCost(1, 0), 2.0f);
  EXPECT_EQ(planner.gridCost(2, 0), 1.0f);
  planner.start();
  planner.search();
  EXPECT_EQ(planner.pathCost(), 3.0f);
}

TEST(Planner, WeightIsClampedToZeroOneAndNaNOrdersByCost) {
  const NumberArray map = mapFromRows({"11", "11"});
  const std::pair<float, float> cases[] = {
      {-3.0f, 0.0f}, {7.0f, 1.0f}, {0.25f, 0.25f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
  for (const auto& [given, used] : cases) {
    SCOPED_TRACE(given);
    AStarPlanner planner;
    ASSERT_TRUE(planner.configure(requestFor(map, 0, 0, 1, 1, given)));
    EXPECT_EQ(planner.currentRequest().heuristicWeight, used);
  }
}

TEST(Planner, ResetHandsEveryNodeBackAndTheSameProblemRunsAgainAlike) {
  std::mt19937 random(7);
  // Both ends of the random map's copy are set to 1 so they are passable, and the request is
  // pointed at that copy.
  const NumberArray map = randomMap(random, 30, 20, 0.25, false);
  AStarPlanner planner;
  PlanRequest request = requestFor(map, 0, 0, 29, 19);
  NumberArray copy = map;
  copy.at(0, 0) = 1;
  copy.at(29, 19) = 1;
  request.cells = copy.storage();
  ASSERT_TRUE(planner.configure(request));
  planner.start();
  EXPECT_FALSE(planner.isFinished());
  EXPECT_TRUE(planner.search());
  EXPECT_TRUE(planner.isFinished());
  EXPECT_EQ(planner.searchCallCount(), 1);
  const auto first = route(planner);
  const float cost = planner.pathCost();
  // Every node in use is either open or closed at the end of a search.
  EXPECT_EQ(planner.usedNodeCount(), planner.openCount() + planner.closedCount());

  planner.reset();
  EXPECT_EQ(planner.usedNodeCount(), 0);
  EXPECT_EQ(planner.openCount(), 0);
  EXPECT_EQ(planner.closedCount(), 0);
  EXPECT_EQ(planner.resultNode(), nullptr);
  // After a reset, the planner reports no path: a cost of -1 and a length of 0.
  EXPECT_EQ(planner.pathCost(), -1.0f);
  EXPECT_EQ(planner.pathLength(), 0);

  planner.start();
  planner.search();
  // The same problem after a reset must give the same route and cost.
  EXPECT_EQ(route(planner), first);
  EXPECT_EQ(planner.pathCost(), cost);

  // Starting again without a reset starts afresh too.
  planner.start();
  planner.search();
  EXPECT_EQ(route(planner), first);

  // Once the grid is released, a search ends at once without a result.
  planner.releaseGrid();
  EXPECT_EQ(planner.resultNode(), nullptr);
  planner.start();
  EXPECT_TRUE(planner.search());
  EXPECT_EQ(planner.resultNode(), nullptr);
}

TEST(Planner, ReconfiguringMidSearchReplacesEverything) {
  // A two-cell wall in the middle leaves two six-cell routes around it between opposite corners.
  const NumberArray map = mapFromRows({"1111", "1##1", "1111"});
  AStarPlanner planner;
  ASSERT_TRUE(planner.configure(requestFor(map, 0, 0, 3, 2)));
  planner.start();
  planner.search();
  ASSERT_EQ(planner.pathLength(), 6);
  // The first search's nodes are still out when the next problem arrives.
  ASSERT_TRUE(planner.configure(requestFor(map, 3, 0, 0, 2)));
  // configure must take back the nodes the previous search still held.
  EXPECT_EQ(planner.usedNodeCount(), 0);
  planner.start();
  planner.search();
  EXPECT_EQ(planner.pathLength(), 6);
  EXPECT_EQ(route(planner).front(), std::make_pair(3, 0));
}

TEST(Planner, DiagonalStepsPassBetweenTwoWallsWhenAllowed) {
  // The only route passes diagonally between two walls. Both cells hold 1, so each step costs 2,
  // and scaling multiplies the diagonal step by the float value of sqrt(2).
  const NumberArray map = mapFromRows({"1#", "#1"});
  for (bool scale : {false, true}) {
    SCOPED_TRACE(scale);
    AStarPlanner planner;
    PlanRequest request = requestFor(map, 0, 0, 1, 1);
    request.allowDiagonal = true;
    request.scaleDiagonal = scale;
    ASSERT_TRUE(planner.configure(request));
    planner.start();
    planner.search();
    ASSERT_EQ(planner.pathLength(), 2);
    EXPECT_EQ(planner.pathCost(), scale ? 2.0f * 1.4142137f : 2.0f);
  }
  AStarPlanner straightOnly;
  // Without allowDiagonal, the goal cannot be reached.
  ASSERT_TRUE(straightOnly.configure(requestFor(map, 0, 0, 1, 1)));
  straightOnly.start();
  straightOnly.search();
  EXPECT_EQ(straightOnly.resultNode(), nullptr);
}

// Around a wall block, the right-hand and left-hand routes cost the same. The right neighbour is
// queued first, and among equal priorities the entry queued first is expanded first, so every
// weight finds the right-hand route.
TEST(Planner, TiesGoToTheRightNeighbourAndTheOlderEntry) {
  // The start (1, 0) and the goal (1, 2) sit on opposite sides of the centre wall, so going right
  // or left costs the same.
  const NumberArray map = mapFromRows({"111", "1#1", "111"});
  for (float weight : {0.0f, 0.5f, 1.0f}) {
    SCOPED_TRACE(weight);
    AStarPlanner planner;
    ASSERT_TRUE(planner.configure(requestFor(map, 1, 0, 1, 2, weight)));
    planner.start();
    planner.search();
    const std::vector<std::pair<int32_t, int32_t>> expected{{1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}};
    EXPECT_EQ(route(planner), expected);
  }
}

TEST(Planner, SmallBudgetsEndTheSearchWithoutAPathAndKeepTheNodesCounted) {
  const NumberArray map = mapFromRows({"11111", "11111", "11111", "11111"});
  struct BudgetCase {
    int32_t nodes;
    int32_t open;
  };
  // Each case sets a node budget and an open capacity small enough to stop the search before it
  // reaches the goal. In every case the search must still finish, count its nodes as open or
  // closed, and give them all back on reset.
  for (const BudgetCase c : {BudgetCase{3, 0}, BudgetCase{0, 1}, BudgetCase{0, 2}, BudgetCase{1, 1}}) {
    SCOPED_TRACE(testing::Message() << c.nodes << " nodes, open list of " << c.open);
    AStarPlanner planner;
    PlanRequest request = requestFor(map, 0, 0, 4, 3);
    request.nodeBudget = c.nodes;
    request.openCapacity = c.open;
    ASSERT_TRUE(planner.configure(request));
    planner.start();
    EXPECT_TRUE(planner.search());
    EXPECT_TRUE(planner.isFinished());
    EXPECT_EQ(planner.resultNode(), nullptr);
    EXPECT_EQ(planner.usedNodeCount(), planner.openCount() + planner.closedCount());
    planner.reset();
    EXPECT_EQ(planner.usedNodeCount(), 0);
  }
}

TEST(Planner, SearchAfterTheEndChangesNothing) {
  const NumberArray map = mapFromRows({"111", "111"});
  AStarPlanner planner;
  ASSERT_TRUE(planner.configure(requestFor(map, 0, 0, 2, 1, 1.0f)));
  planner.start();
  planner.search();
  const auto found = route(planner);
  const int32_t open = planner.openCount();
  // A search after the end still returns true and counts the call, but it leaves the route and the
  // open count unchanged.
  EXPECT_TRUE(planner.search());
  EXPECT_EQ(planner.searchCallCount(), 2);
  EXPECT_EQ(route(planner), found);
  EXPECT_EQ(planner.openCount(), open);
}

}  // namespace
