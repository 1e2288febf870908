// cmdFindPath: argument conversion, the path array, and the answers for problems without a route.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "PathTestMaps.h"
#include "commands/pathfind/PathfindCommands.h"

namespace {

using Route = std::vector<std::pair<int32_t, int32_t>>;

// Path rows are (x, y) pairs, so a non-empty path must have two columns and an empty one none. The
// values are truncated to int for comparison.
Route rowsOf(NumberArray& path) {
  Route cells;
  EXPECT_EQ(path.extent(1), path.extent(0) == 0 ? 0 : 2);
  for (int32_t row = 0; row < path.extent(0); ++row)
    cells.emplace_back(static_cast<int32_t>(path.at(row, 0)), static_cast<int32_t>(path.at(row, 1)));
  return cells;
}

// Rows are y and characters are x. So (2, 1) is a '#' and (0, 3) is the '0', the cells the cases
// below call a wall and a zero cell.
const NumberArray kRoom = mapFromRows({
    "11111",
    "1###1",
    "11#11",
    "01111",
});

struct CommandCase {
  std::string name;
  Number sx, sy, gx, gy;
  Route expected;  // empty: no route
};

class FindPath : public testing::TestWithParam<CommandCase> {};

TEST_P(FindPath, WritesTheRouteFromStartToGoal) {
  const CommandCase& c = GetParam();
  NumberArray path;
  path.fillFromList({9, 9, 9});  // whatever the array held before is replaced
  const Number count = cmdFindPath(kRoom, path, 0.5, c.sx, c.sy, c.gx, c.gy);
  // The count includes both start and goal. For example, the Neighbours case returns 2.
  EXPECT_EQ(count, static_cast<Number>(c.expected.size()));
  EXPECT_EQ(rowsOf(path), c.expected);
  if (c.expected.empty()) {
    EXPECT_EQ(path.extent(0), 0);
    EXPECT_EQ(path.extent(1), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindPath,
    testing::ValuesIn(std::vector<CommandCase>{
        {"Neighbours", 0, 0, 1, 0, {{0, 0}, {1, 0}}},
        {"AroundTheWalls", 0, 2, 3, 2, {{0, 2}, {1, 2}, {1, 3}, {2, 3}, {3, 3}, {3, 2}}},
        {"StartEqualsGoal", 1, 2, 1, 2, {}},
        {"GoalOnAWall", 0, 0, 2, 1, {}},
        {"GoalOnAZeroCell", 0, 0, 0, 3, {}},
        {"StartOnAWallIsLeftNormally", 0, 3, 1, 3, {{0, 3}, {1, 3}}},
        {"NegativeHalfTruncatesToZero", -0.5, -0.5, 1, 0, {{0, 0}, {1, 0}}},
        {"FractionsTruncate", 4.9, 0.2, 2.9, 0.99, {{4, 0}, {3, 0}, {2, 0}}},
        {"StartOutside", -1, 0, 1, 0, {}},
        {"GoalOutside", 0, 0, 5, 0, {}},
        {"NaNCoordinatesAreZero", std::numeric_limits<double>::quiet_NaN(), 0, 0, 1, {{0, 0}, {0, 1}}},
        {"RightColumn", 4, 3, 4, 1, {{4, 3}, {4, 2}, {4, 1}}},
    }),
    [](const testing::TestParamInfo<CommandCase>& info) { return info.param.name; });

TEST(FindPathCommand, NeverStepsDiagonally) {
  // (0, 0) and (1, 1) touch only at a corner, so no route exists without a diagonal step.
  const NumberArray map = mapFromRows({"1#", "#1"});
  NumberArray path;
  EXPECT_EQ(cmdFindPath(map, path, 0.5, 0, 0, 1, 1), 0);
  const NumberArray open = mapFromRows({"111", "111", "111"});
  // Corner to corner on a 3 x 3 grid needs 5 cells when every step changes x or y by exactly one.
  ASSERT_EQ(cmdFindPath(open, path, 0.5, 0, 0, 2, 2), 5);
  const Route route = rowsOf(path);
  for (size_t i = 1; i < route.size(); ++i)
    EXPECT_EQ(std::abs(route[i].first - route[i - 1].first) + std::abs(route[i].second - route[i - 1].second), 1);
}

// On this map the cheap route bends away from the goal: ordering by cost finds it, ordering by
// distance alone walks straight through the expensive cells. Weights outside [0, 1] act as the
// nearest end.
TEST(FindPathCommand, WeightsOutsideZeroOneActAsTheNearestEnd) {
  // The straight route along row 1 is 5 cells through the 9s. The detour (0,1), (0,0), (1,0),
  // (2,0), (3,0), (4,0), (4,1) is 7 cells of 1s.
  const NumberArray map = mapFromRows({
      "11111",
      "19991",
  });
  NumberArray byCost, byDistance, below, above;
  cmdFindPath(map, byCost, 0.0, 0, 1, 4, 1);
  cmdFindPath(map, byDistance, 1.0, 0, 1, 4, 1);
  cmdFindPath(map, below, -3, 0, 1, 4, 1);
  cmdFindPath(map, above, 7, 0, 1, 4, 1);
  EXPECT_EQ(rowsOf(byCost).size(), 7u);
  EXPECT_EQ(rowsOf(byDistance).size(), 5u);
  EXPECT_EQ(rowsOf(below), rowsOf(byCost));
  EXPECT_EQ(rowsOf(above), rowsOf(byDistance));
}

TEST(FindPathCommand, MapsThatAreNotTwoDimensionalHaveNoRoute) {
  NumberArray path;
  NumberArray undimensioned;
  // An array with no dimensions, a one-dimensional list, and a negative extent all return 0.
  EXPECT_EQ(cmdFindPath(undimensioned, path, 0.5, 0, 0, 1, 0), 0);
  NumberArray line;
  line.fillFromList({1, 1, 1});
  EXPECT_EQ(cmdFindPath(line, path, 0.5, 0, 0, 1, 0), 0);
  NumberArray negative;
  negative.dimension(3, -2);
  EXPECT_EQ(cmdFindPath(negative, path, 0.5, 0, 0, 1, 0), 0);
  // A third dimension is ignored: the first layer is the map.
  NumberArray layered;
  // Only (0, 0) and (1, 0) of layer 0 are set to 1. A two-cell route shows that layer 0 is the one
  // read.
  layered.dimension(2, 2, 3);
  layered.at(0, 0, 0) = layered.at(1, 0, 0) = 1;
  EXPECT_EQ(cmdFindPath(layered, path, 0.5, 0, 0, 1, 0), 2);
}

TEST(FindPathCommand, FailedSearchEmptiesAPathThatHeldARoute) {
  NumberArray path;
  // A 5-cell route first, so the path holds data before the failing search to the wall at (2, 1).
  ASSERT_EQ(cmdFindPath(kRoom, path, 0.5, 0, 0, 4, 0), 5);
  EXPECT_EQ(cmdFindPath(kRoom, path, 0.5, 0, 0, 2, 1), 0);
  EXPECT_EQ(path.extent(0), 0);
  EXPECT_EQ(path.extent(1), 0);
}

TEST(FindPathCommand, TheMapMayAlsoReceiveThePath) {
  NumberArray map = mapFromRows({"111", "111"});
  // Passing the same array as both map and output still yields the route, and the map ends up
  // holding the 3 x 2 path.
  EXPECT_EQ(cmdFindPath(map, map, 0.5, 0, 0, 2, 0), 3);
  EXPECT_EQ(rowsOf(map), (Route{{0, 0}, {1, 0}, {2, 0}}));
}

}  // namespace
