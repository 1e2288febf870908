// Fuzz target: arbitrary small maps and settings through the planner, the plain reference search
// and the path command. Any crash, or any difference between the planner and the reference, is a
// finding.
//
// Input: width, height (each 1 ... 32), flags (bit 0 diagonals, bit 1 scaled diagonals), weight
// selector, start x, start y, goal x, goal y, node budget, open capacity, closed-set bits, then one
// byte per cell (x fastest): 0 a wall, 1 ... 200 that cost, above that a special value (NaN,
// infinity, negative, huge, tiny). Missing bytes read as 0.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "commands/pathfind/PathfindCommands.h"
#include "pathfind/AStarPlanner.h"
#include "runtime/ByteReader.h"
#include "tests/pathfind/ReferencePlanner.h"

namespace {

double cellValue(uint8_t byte) {
  if (byte <= 200) return byte;
  switch (byte % 6) {
    case 0:
      return std::numeric_limits<double>::quiet_NaN();
    case 1:
      return std::numeric_limits<double>::infinity();
    case 2:
      return -static_cast<double>(byte);
    case 3:
      return 1e300;
    case 4:
      return 1e-60;
    default:
      return 0.5;
  }
}

float weightOf(uint8_t byte) {
  if (byte == 255) return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(byte) / 100.0f - 0.5f;  // -0.5 ... 2.04
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteReader reader(data, size);
  const int32_t width = 1 + reader.u8() % 32;
  const int32_t height = 1 + reader.u8() % 32;
  const uint8_t flags = reader.u8();
  const uint8_t weightByte = reader.u8();
  PlanRequest request;
  request.startX = reader.u8() % (width + 2) - 1;
  request.startY = reader.u8() % (height + 2) - 1;
  request.goalX = reader.u8() % (width + 2) - 1;
  request.goalY = reader.u8() % (height + 2) - 1;
  request.allowDiagonal = (flags & 1) != 0;
  request.scaleDiagonal = (flags & 2) != 0;
  request.nodeBudget = reader.u8() % 64;
  request.openCapacity = reader.u8() % 64;
  request.hashBits = reader.u8() % 14 - 2;
  request.heuristicWeight = weightOf(weightByte);
  request.width = width;
  request.height = height;

  NumberArray map;
  map.dimension(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) map.at(x, y) = cellValue(reader.u8());
  request.cells = map.storage();

  AStarPlanner planner;
  ReferencePlanner reference;
  const bool configured = planner.configure(request);
  if (configured != reference.configure(request)) __builtin_trap();
  if (configured) {
    planner.start();
    reference.start();
    planner.search();
    reference.search();
    const Node* a = planner.resultNode();
    const Node* b = reference.resultNode();
    for (; a != nullptr && b != nullptr; a = a->parent, b = b->parent)
      if (a->x != b->x || a->y != b->y || a->g != b->g) __builtin_trap();
    if (a != b) __builtin_trap();  // one route is longer than the other
    if (planner.openCount() != reference.openCount() || planner.closedCount() != reference.closedCount() ||
        planner.usedNodeCount() != reference.usedNodes())
      __builtin_trap();
  }

  NumberArray path;
  const Number length =
      cmdFindPath(map, path, weightOf(weightByte), request.startX, request.startY, request.goalX, request.goalY);
  if (length != path.bounds(0)) __builtin_trap();
  return 0;
}
