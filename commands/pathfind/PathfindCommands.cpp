// Path-finding commands.
#include "commands/pathfind/PathfindCommands.h"

#include "pathfind/AStarPlanner.h"

namespace {

// Closed-set size exponent the command asks for.
constexpr int32_t kCommandHashBits = 8;

// Clamps the weight to [0, 1]: 1.5 gives 1, -0.2 gives 0, and 0.3 passes through as 0.3f.
float commandWeight(Number weight) {
  if (weight >= 1.0) return 1.0f;
  if (weight < 0.0) return 0.0f;
  return static_cast<float>(weight);
}

}  // namespace

Number cmdFindPath(const NumberArray& map, NumberArray& path, Number heuristicWeight, Number startX, Number startY,
                   Number goalX, Number goalY) {
  PlanRequest request;
  request.startX = toInt32(startX);
  request.startY = toInt32(startY);
  request.goalX = toInt32(goalX);
  request.goalY = toInt32(goalY);
  request.scaleDiagonal = true;
  // With diagonals off, moves stay four-connected, which is what the header promises.
  request.allowDiagonal = false;
  request.nodeBudget = 0;
  request.openCapacity = 0;
  request.hashBits = kCommandHashBits;
  request.heuristicWeight = commandWeight(heuristicWeight);
  // extent(0) is the width, so the planner reads cells laid out as map[x][y] straight from the
  // array's storage.
  request.width = map.extent(0);
  request.height = map.extent(1);
  request.cells = map.storage();

  AStarPlanner planner;
  // The search runs only if configure accepts the request. resultNode is asked either way, and a
  // null node empties path.
  if (planner.configure(request)) {
    planner.start();
    planner.search();
  }
  const Node* goal = planner.resultNode();
  if (goal == nullptr) {
    path.dimension(0, 0);
    return 0;
  }
  const int32_t length = planner.pathLength();
  path.dimension(length, 2);
  // The parent chain runs from goal back to start, so rows are filled from the last one down,
  // which puts start at row 0.
  int32_t row = length - 1;
  for (const Node* node = goal; node != nullptr; node = node->parent, --row) {
    path.at(row, 0) = node->x;
    path.at(row, 1) = node->y;
  }
  return path.bounds(0);
}
