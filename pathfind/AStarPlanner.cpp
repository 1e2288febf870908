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
  cellTable[cell] = CellTable::Entry{pool.indexOf(first), CellTable::kAbsent, 0.0f};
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
    Node* current = pool.nodeAt(cellTable[currentCell].node);
    if (currentCell == goalCell) {
      cellTable.close(currentCell);
      result = current;
      finished = true;
      return true;
    }
    const int32_t y = currentCell / width;
    const int32_t x = currentCell - y * width;
    const float currentG = cellTable[currentCell].g;

    // Offers the neighbour (nx, ny) a route through the current node; false when the search must
    // be abandoned.
    auto visit = [&](int32_t nx, int32_t ny, int32_t cell, bool diagonal) {
      const float cost = grid[cell];
      if (cost == kBlocked) return true;
      const float g = diagonal ? currentG + diagonalFactor * cost : currentG + cost;
      CellTable::Entry& entry = cellTable[cell];
      if (entry.state != CellTable::kAbsent && g >= entry.g) return true;

      const float h = static_cast<float>(std::llabs(int64_t{goalX} - nx) + std::llabs(int64_t{goalY} - ny));
      const float f = g + weight * (h - g);
      if (entry.state >= CellTable::kOpenBase) {
        *pool.nodeAt(entry.node) = Node{current, nx, ny, f, g, nullptr};
        entry.g = g;
        open.requeue(entry.state - CellTable::kOpenBase, f);
        return true;
      }
      Node* node;
      if (entry.state == CellTable::kClosed) {
        cellTable.reopen(cell);
        node = pool.nodeAt(entry.node);
      } else {
        node = pool.take();
        if (node == nullptr) return false;
        entry.node = pool.indexOf(node);
      }
      *node = Node{current, nx, ny, f, g, nullptr};
      entry.g = g;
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
    const int32_t above = currentCell - width;
    const int32_t below = currentCell + width;
    bool going = true;
    if (allowDiagonal && up && left) going = visit(x - 1, y - 1, above - 1, true);
    if (going && up) going = visit(x, y - 1, above, false);
    if (going && allowDiagonal && up && right) going = visit(x + 1, y - 1, above + 1, true);
    if (going && right) going = visit(x + 1, y, currentCell + 1, false);
    if (going && left) going = visit(x - 1, y, currentCell - 1, false);
    if (going && allowDiagonal && down && left) going = visit(x - 1, y + 1, below - 1, true);
    if (going && down) going = visit(x, y + 1, below, false);
    if (going && allowDiagonal && down && right) going = visit(x + 1, y + 1, below + 1, true);
    if (!going) return abandon(currentCell);

    cellTable.close(currentCell);
    if (open.isEmpty()) {
      finished = true;
      return true;
    }
  }
}
