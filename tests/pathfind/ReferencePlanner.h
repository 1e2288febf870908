// ReferencePlanner: the search written the plain way — open list as a deque sorted by priority
// with insertion by bisection and a linear scan for a cell's entry, closed set as the chained hash
// table — to check the product planner against, node for node.
//
// Slow on purpose: it does each step the obvious way so that any shortcut in AStarPlanner that
// changes a result shows up as a difference.
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "pathfind/Node.h"
#include "pathfind/NodeFactory.h"
#include "pathfind/Planner.h"
#include "tests/pathfind/FixedDeque.h"
#include "tests/pathfind/NodeHashTable.h"

// Turns a plan request into a rescaled cost grid and sized containers in configure, puts the start
// cell on the open deque in start, then expands cells in search until the goal is popped, the open
// deque empties, or the pool or open capacity runs out. The open deque is kept in falling f order
// so its back is the next cell to expand, and the closed table gives a cell back when a cheaper
// path reaches it. Calls go configure, start, search, and the counters are read afterwards.
class ReferencePlanner {
 public:
  ~ReferencePlanner() { reset(); }

  bool configure(const PlanRequest& r) {
    auto inside = [&](int32_t x, int32_t y) { return x >= 0 && x < r.width && y >= 0 && y < r.height; };
    // Invalid requests return false before reset, so a rejected configure leaves the previous
    // search state in place.
    if (!inside(r.startX, r.startY) || !inside(r.goalX, r.goalY)) return false;
    if (r.startX == r.goalX && r.startY == r.goalY) return false;
    if (r.cells == nullptr || r.nodeBudget < 0 || r.openCapacity < 0) return false;
    reset();
    const int32_t cells = r.width * r.height;
    grid.assign(static_cast<size_t>(cells), -1.0f);
    float vmax = -1.0f;
    for (int32_t y = 0; y < r.height; ++y) {
      for (int32_t x = 0; x < r.width; ++x) {
        const double value = r.cells[y * r.width + x];
        float v = -1.0f;
        // Non-positive and NaN values stay -1, which marks a blocked cell; huge values clamp to
        // FLT_MAX.
        if (value > 0.0) v = value >= double{FLT_MAX} ? FLT_MAX : static_cast<float>(value);
        // A positive double that rounds to zero as a float is blocked as well.
        if (!(v > 0.0f)) v = -1.0f;
        grid[y * r.width + x] = v;
        if (v > vmax) vmax = v;
      }
    }
    // A grid with no passable cell is rejected.
    if (vmax <= 0.0f) return false;
    // Passable costs are rescaled into (1, 2]: with vmax 4, a cost of 2 becomes 1.5 and the
    // largest cost becomes 2.
    for (float& entry : grid)
      if (entry > 0.0f) entry = 1.0f + entry / vmax;
    // A zero budget or capacity means one per grid cell.
    pool.allocate(r.nodeBudget != 0 ? r.nodeBudget : cells);
    open.setCapacity(static_cast<uint32_t>(r.openCapacity != 0 ? r.openCapacity : cells));
    closed.resize(r.hashBits);
    request = r;
    // The weight is clamped into [0, 1], and the negated test also turns NaN into 0.
    if (!(request.heuristicWeight >= 0.0f)) request.heuristicWeight = 0.0f;
    if (request.heuristicWeight > 1.0f) request.heuristicWeight = 1.0f;
    result = nullptr;
    searchCalls = 0;
    return true;
  }

  void start() {
    result = nullptr;
    searchCalls = 0;
    Node* first = pool.take();
    // With an empty pool the open deque stays empty, so search returns at once and result stays
    // null.
    if (first == nullptr) return;
    *first = Node{nullptr, request.startX, request.startY, 0.0f, 0.0f, nullptr};
    open.pushBack(first);
  }

  void search() {
    ++searchCalls;
    if (open.isEmpty()) return;
    struct Step {
      int32_t dx, dy;
      bool diagonal;
    };
    static constexpr Step kSteps[8] = {{-1, -1, true}, {0, -1, false}, {1, -1, true}, {1, 0, false},
                                       {-1, 0, false}, {-1, 1, true},  {0, 1, false}, {1, 1, true}};
    const float m = request.scaleDiagonal ? 1.4142137f : 1.0f;
    const float w = request.heuristicWeight;
    for (;;) {
      Node* current = open.at(open.size() - 1);
      open.popBack();
      // The goal is tested when popped, not when generated, so a cheaper path found meanwhile can
      // still replace its open entry.
      if (current->x == request.goalX && current->y == request.goalY) {
        closed.insert(current);
        result = current;
        return;
      }
      for (const Step& step : kSteps) {
        if (step.diagonal && !request.allowDiagonal) continue;
        const int32_t nx = current->x + step.dx;
        const int32_t ny = current->y + step.dy;
        if (nx < 0 || nx >= request.width || ny < 0 || ny >= request.height) continue;
        const float c = grid[ny * request.width + nx];
        if (c == -1.0f) continue;
        const float g = step.diagonal ? current->g + m * c : current->g + c;
        const float h = static_cast<float>(std::abs(request.goalX - nx) + std::abs(request.goalY - ny));
        // f blends g and h: w 0 orders by g alone and w 1 by h alone; g 3, h 5, w 0.5 gives f 4.
        const float f = g + w * (h - g);
        NodeHashTable::Cursor cursor;
        Node* node = closed.find(cursor, nx, ny);
        if (node != nullptr) {
          // A closed cell is reopened only for a strictly smaller g, and its node is unlinked and
          // reused.
          if (g >= node->g) continue;
          cursor.unlink();
        } else {
          // Scans from the back for an open entry of the same cell.
          int64_t i = static_cast<int64_t>(open.size()) - 1;
          while (i >= 0 && (open.at(static_cast<uint32_t>(i))->x != nx || open.at(static_cast<uint32_t>(i))->y != ny))
            --i;
          if (i >= 0) {
            node = open.at(static_cast<uint32_t>(i));
            if (g >= node->g) continue;
            open.erase(static_cast<uint32_t>(i));
          } else {
            node = pool.take();
            // An exhausted pool closes current and stops with no result.
            if (node == nullptr) {
              closed.insert(current);
              return;
            }
            node->x = nx;
            node->y = ny;
          }
        }
        node->parent = current;
        node->g = g;
        node->f = f;
        // Bisection finds the first index whose f is not above the new f: with fs 9, 5, 5, 2 a new
        // 5 goes to index 1, so equal entries already present are popped first.
        uint32_t lo = 0, hi = open.size();
        while (lo < hi) {
          const uint32_t mid = (lo + hi) / 2;
          if (f < open.at(mid)->f)
            lo = mid + 1;
          else
            hi = mid;
        }
        // A full open deque also closes current and stops without a result.
        if (!open.insert(lo, node)) {
          pool.giveBack();
          closed.insert(current);
          return;
        }
      }
      closed.insert(current);
      // An empty open deque after an expansion means no path, and result stays null.
      if (open.isEmpty()) return;
    }
  }

  void reset() {
    // One giveBack for each open entry before the deque is cleared; the closed table is cleared
    // with the pool.
    for (uint32_t n = open.size(); n > 0; --n) pool.giveBack();
    open.clear();
    closed.clear(pool);
    result = nullptr;
  }

  const Node* resultNode() const { return result; }
  int32_t searchCallCount() const { return searchCalls; }
  int32_t openCount() const { return static_cast<int32_t>(open.size()); }
  int32_t closedCount() const { return closed.count(); }
  int32_t usedNodes() const { return pool.usedCount(); }

 private:
  NodeFactory pool;
  PlanRequest request;
  std::vector<float> grid;
  int32_t searchCalls = 0;
  FixedDeque<Node*> open;
  NodeHashTable closed;
  Node* result = nullptr;
};
