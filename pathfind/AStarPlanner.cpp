// AStarPlanner: the search loop.
//
// The open list pops the lowest priority and, among equal priorities, the entry queued earliest (a
// requeued entry counts as queued anew); neighbours are visited in a fixed order. Together these
// fix which of several cheapest routes is found, so the order of every step below matters.
#include "pathfind/AStarPlanner.h"

#include <cstdlib>

void AStarPlanner::start() {
  if (!open.isEmpty() || cellTable.closedCount() != 0) reset();
  Planner::start();
  if (grid == nullptr) return;
  Node* first = pool.take();
  if (first == nullptr) return;
  *first = Node{nullptr, request.startX, request.startY, 0.0f, 0.0f, nullptr};
  const int32_t cell = request.startY * request.width + request.startX;
  cellTable.node(cell) = first;
  open.push(cell, 0.0f);
}

// Ends a search that ran out of nodes or open-list room as one without a path; the current node is
// closed so that reset finds every node handed out.
bool AStarPlanner::abandon(int32_t currentCell) {
  cellTable.close(currentCell);
  finished = true;
  return true;
}

bool AStarPlanner::search() {
  ++searchCalls;
  if (finished || grid == nullptr || open.isEmpty()) {
    finished = true;
    return true;
  }
  const int32_t width = request.width;
  const int32_t height = request.height;
  const int32_t goalX = request.goalX;
  const int32_t goalY = request.goalY;
  const int32_t goalCell = goalY * width + goalX;
  const float weight = request.heuristicWeight;
  const float diagonalFactor = request.scaleDiagonal ? kDiagonalFactor : 1.0f;
  const bool allowDiagonal = request.allowDiagonal;

  for (;;) {
    const int32_t currentCell = open.pop();
    Node* current = cellTable.node(currentCell);
    if (currentCell == goalCell) {
      cellTable.close(currentCell);
      result = current;
      finished = true;
      return true;
    }
    const int32_t x = current->x;
    const int32_t y = current->y;
    const float currentG = current->g;

    // Offers the neighbour (nx, ny) a route through the current node; false when the search must
    // be abandoned.
    auto visit = [&](int32_t nx, int32_t ny, bool diagonal) {
      const int32_t cell = ny * width + nx;
      const float cost = grid[cell];
      if (cost == kBlocked) return true;
      const float g = diagonal ? currentG + diagonalFactor * cost : currentG + cost;
      const float h = static_cast<float>(std::llabs(int64_t{goalX} - nx) + std::llabs(int64_t{goalY} - ny));
      const float f = g + weight * (h - g);

      const int32_t state = cellTable.state(cell);
      Node* node = cellTable.node(cell);
      if (state >= 0) {
        if (g >= node->g) return true;
        node->parent = current;
        node->g = g;
        node->f = f;
        open.requeue(state, f);
        return true;
      }
      if (state == CellTable::kClosed) {
        if (g >= node->g) return true;
        cellTable.reopen(cell);
      } else {
        node = pool.take();
        if (node == nullptr) return false;
        node->x = nx;
        node->y = ny;
        cellTable.node(cell) = node;
      }
      node->parent = current;
      node->g = g;
      node->f = f;
      if (open.push(cell, f)) return true;
      pool.giveBack();
      cellTable.forget(cell);
      return false;
    };

    // The fixed neighbour order: the row above left to right, then right, left, then the row
    // below left to right; diagonals only when allowed.
    const bool up = y > 0;
    const bool down = y + 1 < height;
    const bool left = x > 0;
    const bool right = x + 1 < width;
    bool going = true;
    if (allowDiagonal && up && left) going = visit(x - 1, y - 1, true);
    if (going && up) going = visit(x, y - 1, false);
    if (going && allowDiagonal && up && right) going = visit(x + 1, y - 1, true);
    if (going && right) going = visit(x + 1, y, false);
    if (going && left) going = visit(x - 1, y, false);
    if (going && allowDiagonal && down && left) going = visit(x - 1, y + 1, true);
    if (going && down) going = visit(x, y + 1, false);
    if (going && allowDiagonal && down && right) going = visit(x + 1, y + 1, true);
    if (!going) return abandon(currentCell);

    cellTable.close(currentCell);
    if (open.isEmpty()) {
      finished = true;
      return true;
    }
  }
}
