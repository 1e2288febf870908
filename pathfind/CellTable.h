// CellTable: what the planner knows about each grid cell during a search — the node standing on
// the cell, its cost so far, and whether that node waits in the open list (and where), is closed,
// or is absent.
//
// A cell owns at most one node at any time, so one entry per cell answers both "is this cell
// closed?" and "where is its open entry?" in constant time. The node's g is mirrored here so that
// weighing a neighbour reads one small entry instead of chasing the node. An absent cell is all
// zero bits, so clearing is one memset. Owns the entry array; the nodes belong to the planner's pool
// and are named here by their hand-out position in it.
#pragma once

#include <cstdint>

class CellTable {
 public:
  // Cell states: no node; a closed node; from kOpenBase up, an open node at heap position
  // state - kOpenBase.
  static constexpr int32_t kAbsent = 0;
  static constexpr int32_t kClosed = 1;
  static constexpr int32_t kOpenBase = 2;

  struct Entry {
    int32_t node;  // hand-out position of the cell's node in the pool
    int32_t state;
    float g;  // the node's g
  };

  CellTable() = default;
  CellTable(const CellTable&) = delete;
  CellTable& operator=(const CellTable&) = delete;
  ~CellTable();

  // Makes room for n cells, all absent. False, leaving no cells, when it cannot be allocated.
  bool allocate(int32_t n);

  // Makes every cell absent.
  void clear();

  Entry& operator[](int32_t cell) { return entries[cell]; }

  // Marks the cell's node closed, or takes it out of the closed set again (it becomes absent).
  void close(int32_t cell) {
    entries[cell].state = kClosed;
    ++closedNodes;
  }
  void reopen(int32_t cell) {
    entries[cell].state = kAbsent;
    --closedNodes;
  }
  // Forgets the cell's node.
  void forget(int32_t cell) { entries[cell] = Entry{0, kAbsent, 0.0f}; }

  int32_t closedCount() const { return closedNodes; }
  int32_t cellCount() const { return cells; }

 private:
  Entry* entries = nullptr;
  int32_t cells = 0;
  int32_t closedNodes = 0;
};
