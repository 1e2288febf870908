// TextbookAStar: binary-heap A* with lazy deletion.
#include "TextbookAStar.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <queue>
#include <vector>

namespace {

// operator< is reversed so that std::priority_queue, a max-heap, pops the smallest f first.
struct Entry {
  float f;
  int32_t cell;
  bool operator<(const Entry& other) const { return f > other.f; }  // min-heap on f
};

}  // namespace

Number textbookFindPath(const NumberArray& map, NumberArray& path, int startX, int startY, int goalX, int goalY) {
  const int width = map.extent(0);
  const int height = map.extent(1);
  const int cellCount = width * height;
  const double* values = map.storage();

  std::vector<float> cost(cellCount);
  float largest = -1.0f;
  for (int i = 0; i < cellCount; ++i) {
    const float v = static_cast<float>(values[i]);
    // Map values of zero or below become -1, which marks a wall that is never entered.
    cost[i] = v > 0.0f ? v : -1.0f;
    if (cost[i] > largest) largest = cost[i];
  }
  // Scales every open cell to 1 + v / largest, a range above 1 up to 2. With largest 9, value 9
  // costs 2 and value 1 about 1.11. Every step costs more than 1, so the Manhattan estimate never
  // overstates the remaining cost.
  for (float& c : cost)
    if (c > 0.0f) c = 1.0f + c / largest;

  std::vector<float> g(cellCount, std::numeric_limits<float>::infinity());
  std::vector<int32_t> parent(cellCount, -1);
  std::vector<uint8_t> closed(cellCount, 0);
  std::vector<Entry> storage;
  storage.reserve(cellCount);
  // The reserve covers one entry per cell. Repeated pushes of the same cell can grow the heap past
  // that.
  std::priority_queue<Entry> heap(std::less<Entry>(), std::move(storage));

  const int start = startY * width + startX;
  const int goal = goalY * width + goalX;
  g[start] = 0.0f;
  heap.push({0.0f, start});
  bool found = false;
  while (!heap.empty()) {
    const int cell = heap.top().cell;
    heap.pop();
    // Lazy deletion: a cell's older, stale entries are skipped once the cell is closed.
    if (closed[cell]) continue;
    closed[cell] = 1;
    if (cell == goal) {
      found = true;
      break;
    }
    const int x = cell % width;
    const int y = cell / width;
    // -1 marks a neighbour that would fall off the grid.
    const int neighbours[4] = {y > 0 ? cell - width : -1, x + 1 < width ? cell + 1 : -1, x > 0 ? cell - 1 : -1,
                               y + 1 < height ? cell + width : -1};
    for (int next : neighbours) {
      if (next < 0 || closed[next] || cost[next] < 0.0f) continue;
      const float candidate = g[cell] + cost[next];
      if (candidate >= g[next]) continue;
      g[next] = candidate;
      parent[next] = cell;
      const int nx = next % width;
      const int ny = next / width;
      heap.push({candidate + static_cast<float>(std::abs(goalX - nx) + std::abs(goalY - ny)), next});
    }
  }
  // A start equal to the goal is answered like no route: an empty path and 0.
  if (!found || goal == start) {
    path.dimension(0, 0);
    return 0;
  }
  int length = 0;
  // Counts cells from goal back to start, whose parent is -1. Both ends are included, and rows are
  // filled backwards so that row 0 is the start.
  for (int cell = goal; cell >= 0; cell = parent[cell]) ++length;
  path.dimension(length, 2);
  int row = length - 1;
  for (int cell = goal; cell >= 0; cell = parent[cell], --row) {
    path.at(row, 0) = cell % width;
    path.at(row, 1) = cell / width;
  }
  return length;
}
