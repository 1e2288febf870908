// AStarPlanner: the search loop.
//
// The open list pops the lowest priority and, among equal priorities, the entry queued earliest (a
// requeued entry counts as queued anew); neighbours are visited in a fixed order. Together these
// fix which of several cheapest routes is found, so the order of every step below matters.
#include "pathfind/AStarPlanner.h"

#include <cstdlib>

void AStarPlanner::start() {
  if (!open.isEmpty() || cellTable.closedCount() != 0 || nodesOut != 0) reset();
  Planner::start();
  if (grid == nullptr || nodeLimit < 1 || open.isFull() || !open.reserve()) return;
  const int32_t cell = request.startY * request.width + request.startX;
  cellTable[cell].g = 0.0f;
  nodesOut = 1;
  open.push(cell, 0.0f);
}

// Ends a search that ran out of nodes or open-list room as one without a path; the current node is
// closed so that it stays counted among the nodes handed out.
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
  return request.allowDiagonal ? run<true>() : run<false>();
}

template <bool kDiagonal>
bool AStarPlanner::run() {
  const int32_t width = request.width;
  const int32_t height = request.height;
  const int32_t goalX = request.goalX;
  const int32_t goalY = request.goalY;
  const int32_t goalCell = goalY * width + goalX;
  const float weight = request.heuristicWeight;
  const float diagonalFactor = request.scaleDiagonal ? kDiagonalFactor : 1.0f;
  const float* const costs = grid;

  for (;;) {
    const int32_t currentCell = open.pop();
    if (currentCell == goalCell) {
      cellTable.close(currentCell);
      takeRoute(currentCell);
      finished = true;
      return true;
    }
    const int32_t y = currentCell / width;
    const int32_t x = currentCell - y * width;
    const float currentG = cellTable[currentCell].g;
    // Room for every neighbour's entry, so that the visits need not ask.
    if (!open.reserve(8)) return abandon(currentCell);

    // Offers the neighbour reached by step a route through the current node; false when the search
    // must be abandoned.
    auto visit = [&](uint8_t step, int32_t cell) __attribute__((always_inline)) {
      const float cost = costs[cell];
      if (cost == kBlocked) return true;
      const float g = kStepDiagonal[step] ? currentG + diagonalFactor * cost : currentG + cost;
      CellTable::Entry& entry = cellTable[cell];
      const uint32_t mark = entry.mark;
      if (mark != CellTable::kAbsent && g >= entry.g) return true;

      const int32_t nx = x + kStepX[step];
      const int32_t ny = y + kStepY[step];
      const float h = static_cast<float>(std::llabs(int64_t{goalX} - nx) + std::llabs(int64_t{goalY} - ny));
      const float f = g + weight * (h - g);
      if (mark >= CellTable::kFirstQueueNumber) {
        entry.g = g;
        cellTable.step(cell) = step;
        open.requeue(cell, f);
        return true;
      }
      if (mark == CellTable::kClosed) {
        cellTable.reopen(cell);
        if (open.isFull()) {
          // The reopened node has nowhere to go: it is handed back.
          --nodesOut;
          return false;
        }
      } else {
        if (nodesOut >= nodeLimit || open.isFull()) return false;
        ++nodesOut;
      }
      entry.g = g;
      cellTable.step(cell) = step;
      open.push(cell, f);
      return true;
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
    if (kDiagonal && up && left) going = visit(0, above - 1);
    if (going && up) going = visit(1, above);
    if (kDiagonal && going && up && right) going = visit(2, above + 1);
    if (going && right) going = visit(3, currentCell + 1);
    if (going && left) going = visit(4, currentCell - 1);
    if (kDiagonal && going && down && left) going = visit(5, below - 1);
    if (going && down) going = visit(6, below);
    if (kDiagonal && going && down && right) going = visit(7, below + 1);
    if (!going) return abandon(currentCell);

    cellTable.close(currentCell);
    if (open.isEmpty()) {
      finished = true;
      return true;
    }
  }
}
