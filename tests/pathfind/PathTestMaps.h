// Helpers for the path-finding tests: maps written as text, random maps, and route checks.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "runtime/RuntimeArray.h"

// A map from rows of text, top row first: '#' a wall, a digit its cost (0 is a wall too).
inline NumberArray mapFromRows(const std::vector<std::string>& rows) {
  NumberArray map;
  map.dimension(static_cast<Number>(rows[0].size()), static_cast<Number>(rows.size()));
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x)
      map.at(static_cast<int32_t>(x), static_cast<int32_t>(y)) = rows[y][x] == '#' ? 0.0 : rows[y][x] - '0';
  return map;
}

// A random map of the given size: about wallShare of the cells walls, the rest costing 1 ... 8
// (with wholeCosts) or any value in (0, 100]. With whole costs at least one cell costs 8, so every
// step cost is a multiple of 1/8 and every sum the planner forms is exact in single precision.
inline NumberArray randomMap(std::mt19937& random, int32_t width, int32_t height, double wallShare, bool wholeCosts) {
  NumberArray map;
  map.dimension(width, height);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      if (unit(random) < wallShare) continue;
      map.at(x, y) = wholeCosts ? 1.0 + static_cast<int>(unit(random) * 8.0) : 100.0 * (1.0 - unit(random));
    }
  }
  if (wholeCosts) map.at(static_cast<int32_t>(unit(random) * width), static_cast<int32_t>(unit(random) * height)) = 8;
  return map;
}

// Step cost of a cell as the planner derives it, -1 for a wall.
inline std::vector<float> stepCosts(const NumberArray& map) {
  const int32_t count = map.extent(0) * map.extent(1);
  std::vector<float> costs(static_cast<size_t>(count), -1.0f);
  float largest = -1.0f;
  for (int32_t i = 0; i < count; ++i) {
    const float v = static_cast<float>(map.storage()[i]);
    if (v > 0.0f) costs[i] = v;
    if (costs[i] > largest) largest = costs[i];
  }
  for (float& c : costs)
    if (c > 0.0f) c = 1.0f + c / largest;
  return costs;
}
