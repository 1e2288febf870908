// On random maps, the command's routes are four-connected walks from start to goal over passable
// cells whose cost is the optimum an independent Dijkstra finds (weight 0.5 orders like g + h with
// a Manhattan distance that never overestimates, as every step costs more than 1).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <queue>
#include <random>
#include <vector>

#include "PathTestMaps.h"
#include "commands/pathfind/PathfindCommands.h"

namespace {

// Cheapest cost from start to every cell, in double, over the same step costs; infinity where
// unreachable.
std::vector<double> dijkstra(const std::vector<float>& costs, int32_t width, int32_t height, int32_t start) {
  std::vector<double> distance(costs.size(), std::numeric_limits<double>::infinity());
  using Item = std::pair<double, int32_t>;
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
  distance[start] = 0;
  queue.push({0.0, start});
  while (!queue.empty()) {
    const auto [d, cell] = queue.top();
    queue.pop();
    if (d > distance[cell]) continue;
    const int32_t x = cell % width, y = cell / width;
    const int32_t neighbours[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
    for (const auto& n : neighbours) {
      if (n[0] < 0 || n[0] >= width || n[1] < 0 || n[1] >= height) continue;
      const int32_t next = n[1] * width + n[0];
      if (costs[next] < 0) continue;
      if (d + costs[next] < distance[next]) {
        distance[next] = d + costs[next];
        queue.push({distance[next], next});
      }
    }
  }
  return distance;
}

TEST(FindPathOptimality, RoutesOnRandomMapsAreValidAndCheapest) {
  std::mt19937 random(2024);
  int routesFound = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const int32_t width = 2 + static_cast<int32_t>(random() % 127);
    const int32_t height = trial % 10 == 0 ? 128 : 1 + static_cast<int32_t>(random() % 128);
    const bool whole = trial % 4 != 3;
    const double walls = (random() % 40) / 100.0;
    const NumberArray map = randomMap(random, width, height, walls, whole);
    const int32_t sx = random() % width, sy = random() % height;
    const int32_t gx = random() % width, gy = random() % height;
    SCOPED_TRACE(testing::Message() << "trial " << trial << ": " << width << " x " << height << " from (" << sx << ", "
                                    << sy << ") to (" << gx << ", " << gy << ")");

    const std::vector<float> costs = stepCosts(map);
    const std::vector<double> distance = dijkstra(costs, width, height, sy * width + sx);
    const int32_t goal = gy * width + gx;
    const bool reachable = goal != sy * width + sx && costs[goal] > 0 && std::isfinite(distance[goal]);

    NumberArray path;
    const Number count = cmdFindPath(map, path, 0.5, sx, sy, gx, gy);
    if (!reachable) {
      ASSERT_EQ(count, 0);
      ASSERT_EQ(path.extent(0), 0);
      continue;
    }
    ++routesFound;
    ASSERT_GE(count, 2);
    ASSERT_EQ(path.extent(0), count);
    ASSERT_EQ(path.extent(1), 2);
    ASSERT_EQ(path.at(0, 0), sx);
    ASSERT_EQ(path.at(0, 1), sy);
    ASSERT_EQ(path.at(path.extent(0) - 1, 0), gx);
    ASSERT_EQ(path.at(path.extent(0) - 1, 1), gy);
    double cost = 0;
    for (int32_t row = 1; row < path.extent(0); ++row) {
      const int32_t x = static_cast<int32_t>(path.at(row, 0)), y = static_cast<int32_t>(path.at(row, 1));
      const int32_t px = static_cast<int32_t>(path.at(row - 1, 0)), py = static_cast<int32_t>(path.at(row - 1, 1));
      ASSERT_EQ(std::abs(x - px) + std::abs(y - py), 1) << "row " << row;
      ASSERT_GT(costs[y * width + x], 0) << "row " << row << " is on a wall";
      cost += costs[y * width + x];
    }
    if (whole)
      ASSERT_EQ(cost, distance[goal]);
    else
      ASSERT_NEAR(cost, distance[goal], distance[goal] * 1e-5);
  }
  EXPECT_GT(routesFound, 100);  // the maps are not so walled that routes are rare
}

}  // namespace
