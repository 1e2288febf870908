// CellTable: what the planner knows about each grid cell during a search — the node standing on
// the cell, and whether that node waits in the open list (and where), is closed, or is absent.
//
// A cell owns at most one node at any time, so one entry per cell answers both "is this cell
// closed?" and "where is its open entry?" in constant time. Owns the two per-cell arrays; does not
// own the nodes, which belong to the planner's pool.
#pragma once

#include <cstdint>

#include "pathfind/Node.h"

class CellTable {
 public:
  // State of a cell without a node, and of a cell whose node is closed; other states are the
  // node's position in the open list.
  static constexpr int32_t kAbsent = -1;
  static constexpr int32_t kClosed = -2;

  CellTable() = default;
  CellTable(const CellTable&) = delete;
  CellTable& operator=(const CellTable&) = delete;
  ~CellTable();

  // Makes room for n cells, all absent. False, leaving no cells, when it cannot be allocated.
  bool allocate(int32_t n);

  // Makes every cell absent.
  void clear();

  Node*& node(int32_t cell) { return nodes[cell]; }
  int32_t state(int32_t cell) const { return states[cell]; }
  // The state array, where the open list records the positions of its cells.
  int32_t* stateArray() { return states; }

  // Marks the cell's node closed, or takes it out of the closed set again (it becomes absent).
  void close(int32_t cell) {
    states[cell] = kClosed;
    ++closedNodes;
  }
  void reopen(int32_t cell) {
    states[cell] = kAbsent;
    --closedNodes;
  }
  // Forgets the cell's node.
  void forget(int32_t cell) {
    nodes[cell] = nullptr;
    states[cell] = kAbsent;
  }

  int32_t closedCount() const { return closedNodes; }
  int32_t cellCount() const { return cells; }

 private:
  void release();

  Node** nodes = nullptr;
  int32_t* states = nullptr;
  int32_t cells = 0;
  int32_t closedNodes = 0;
};
