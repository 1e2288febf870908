// Planner: problem set-up, cost grid, storage sizing, the route's nodes and the bulk hand-back.
#include "pathfind/Planner.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdlib>
#include <new>

namespace {

// A map value as the grid holds it before scaling: single precision, walls (0 or below, and NaN,
// which no cost can be derived from) as kBlocked. Values beyond single precision saturate rather
// than becoming infinite, which would turn every step cost into 1 or NaN.
float cellValue(double value) {
  if (!(value > 0.0)) return Planner::kBlocked;
  if (value >= static_cast<double>(FLT_MAX)) return FLT_MAX;
  const float rounded = static_cast<float>(value);
  return rounded > 0.0f ? rounded : Planner::kBlocked;
}

bool inside(int32_t x, int32_t y, const PlanRequest& r) { return x >= 0 && x < r.width && y >= 0 && y < r.height; }

}  // namespace

Planner::~Planner() {
  delete[] routeNodes;
  delete[] grid;
}

bool Planner::configure(const PlanRequest& newRequest) {
  const PlanRequest& r = newRequest;
  if (!inside(r.startX, r.startY, r) || !inside(r.goalX, r.goalY, r)) return false;
  if (r.startX == r.goalX && r.startY == r.goalY) return false;
  if (r.cells == nullptr || r.nodeBudget < 0 || r.openCapacity < 0) return false;
  const int64_t cellCount = static_cast<int64_t>(r.width) * r.height;
  if (cellCount > INT32_MAX) return false;

  // Nodes still out from an earlier search belong to the problem about to be replaced.
  handBackNodes();
  if (grid != nullptr) releaseGrid();

  grid = new (std::nothrow) float[static_cast<size_t>(cellCount)];
  if (grid == nullptr) return false;
  float vmax = -1.0f;
  for (int64_t i = 0; i < cellCount; ++i) {
    const float v = cellValue(r.cells[i]);
    grid[i] = v;
    vmax = std::max(vmax, v);
  }
  if (vmax <= 0.0f) {
    releaseGrid();
    return false;
  }
  for (int64_t i = 0; i < cellCount; ++i)
    if (grid[i] > 0.0f) grid[i] = 1.0f + grid[i] / vmax;

  const int32_t cells32 = static_cast<int32_t>(cellCount);
  if (!cellTable.allocate(cells32) ||
      !open.setLimit(static_cast<uint32_t>(r.openCapacity != 0 ? r.openCapacity : cells32), &cellTable)) {
    releaseGrid();
    return false;
  }
  nodeLimit = r.nodeBudget != 0 ? r.nodeBudget : cells32;

  request = r;
  // NaN compares false both ways; it orders like 0, by cost alone.
  if (!(request.heuristicWeight >= 0.0f)) request.heuristicWeight = 0.0f;
  if (request.heuristicWeight > 1.0f) request.heuristicWeight = 1.0f;
  result = nullptr;
  finished = true;
  searchCalls = 0;
  return true;
}

void Planner::start() {
  result = nullptr;
  finished = false;
  searchCalls = 0;
}

void Planner::reset() {
  handBackNodes();
  cellTable.clear();
}

void Planner::handBackNodes() {
  nodesOut = 0;
  open.clear();
  finished = true;
  result = nullptr;
  delete[] routeNodes;
  routeNodes = nullptr;
}

void Planner::releaseGrid() {
  delete[] grid;
  grid = nullptr;
  request = PlanRequest{};
  searchCalls = 0;
  result = nullptr;
  delete[] routeNodes;
  routeNodes = nullptr;
}

void Planner::takeRoute(int32_t goalCell) {
  const int32_t width = request.width;
  const int32_t startCell = request.startY * width + request.startX;
  // Every step lowers the cost strictly (step costs are above 1), so the walk ends at the start.
  int32_t length = 1;
  for (int32_t cell = goalCell; cell != startCell; ++length) {
    const uint8_t step = cellTable.step(cell);
    cell -= kStepY[step] * width + kStepX[step];
  }
  delete[] routeNodes;
  routeNodes = new (std::nothrow) Node[static_cast<size_t>(length)];
  result = nullptr;
  if (routeNodes == nullptr) return;
  const float weight = request.heuristicWeight;
  int32_t cell = goalCell;
  for (int32_t i = length - 1; i >= 0; --i) {
    const int32_t y = cell / width;
    const int32_t x = cell - y * width;
    const float g = cellTable[cell].g;
    // The priority the node was last queued with (the start node's is never compared).
    const float h = static_cast<float>(std::llabs(int64_t{request.goalX} - x) + std::llabs(int64_t{request.goalY} - y));
    const float f = i == 0 ? 0.0f : g + weight * (h - g);
    routeNodes[i] = Node{i == 0 ? nullptr : &routeNodes[i - 1], x, y, f, g, nullptr};
    if (i > 0) {
      const uint8_t step = cellTable.step(cell);
      cell -= kStepY[step] * width + kStepX[step];
    }
  }
  result = &routeNodes[length - 1];
}

float Planner::pathCost() const { return result != nullptr ? result->g : -1.0f; }

int32_t Planner::pathLength() const {
  int32_t length = 0;
  for (const Node* node = result; node != nullptr; node = node->parent) ++length;
  return length;
}

int32_t Planner::openCount() const { return static_cast<int32_t>(open.size()); }

int32_t Planner::closedCount() const { return cellTable.closedCount(); }
