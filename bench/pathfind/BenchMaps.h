// Cost maps for the path-finding benchmarks: open ground and mazes, made from a fixed seed.
#pragma once

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "runtime/RuntimeArray.h"

// Open ground: costs 1 ... 9, about a fifth of the cells walls, the two corners kept free.
inline NumberArray makeOpenMap(int size, uint32_t seed) {
  std::mt19937 random(seed);
  NumberArray map;
  map.dimension(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) map.at(x, y) = random() % 5 == 0 ? 0.0 : 1.0 + random() % 9;
  map.at(0, 0) = 1;
  map.at(size - 1, size - 1) = 1;
  return map;
}

// A maze: corridors on even cells carved depth-first, then about one wall in twenty between
// corridors knocked out so that routes can loop; corridor costs 1 ... 9.
inline NumberArray makeMazeMap(int size, uint32_t seed) {
  std::mt19937 random(seed);
  NumberArray map;
  map.dimension(size, size);
  const int rooms = (size + 1) / 2;
  std::vector<uint8_t> seen(static_cast<size_t>(rooms) * rooms, 0);
  std::vector<std::pair<int, int>> stack{{0, 0}};
  seen[0] = 1;
  map.at(0, 0) = 1 + random() % 9;
  while (!stack.empty()) {
    const auto [rx, ry] = stack.back();
    int options[4][2];
    int optionCount = 0;
    const int moves[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& move : moves) {
      const int nx = rx + move[0], ny = ry + move[1];
      if (nx >= 0 && nx < rooms && ny >= 0 && ny < rooms && !seen[ny * rooms + nx]) {
        options[optionCount][0] = nx;
        options[optionCount][1] = ny;
        ++optionCount;
      }
    }
    if (optionCount == 0) {
      stack.pop_back();
      continue;
    }
    const int* pick = options[random() % optionCount];
    seen[pick[1] * rooms + pick[0]] = 1;
    map.at(rx + pick[0], ry + pick[1]) = 1 + random() % 9;
    map.at(2 * pick[0], 2 * pick[1]) = 1 + random() % 9;
    stack.push_back({pick[0], pick[1]});
  }
  for (int y = 1; y + 1 < size; ++y)
    for (int x = 1; x + 1 < size; ++x)
      if ((x + y) % 2 == 1 && map.at(x, y) == 0 && random() % 20 == 0) map.at(x, y) = 1 + random() % 9;
  return map;
}
