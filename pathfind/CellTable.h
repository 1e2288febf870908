// CellTable: what the planner knows about each grid cell during a search — whether the cell's node
// waits in the open list, is closed, or is absent; its cost so far; and the step it was reached by.
//
// A cell owns at most one node at any time, so one entry per cell answers both "is this cell
// closed?" and "is its open entry still the live one?" in constant time, and the route is the chain
// of steps back from the goal. The mark and the cost sit side by side, so weighing a neighbour reads
// one small entry; an absent cell is all zero bits, so clearing is one memset. The steps are never
// cleared: a cell's step is read only after the search has written it, so their pages are touched
// only where the search goes. Owns its arrays; knows nothing of the open list beyond the queueing
// number it records.
#pragma once

#include <cstdint>

class CellTable {
 public:
  // Marks: no node; a closed node; from kFirstQueueNumber up, an open node whose live entry in the
  // open list carries that queueing number.
  static constexpr uint32_t kAbsent = 0;
  static constexpr uint32_t kClosed = 1;
  static constexpr uint32_t kFirstQueueNumber = 2;

  struct Entry {
    uint32_t mark;
    float g;  // cost from the start; meaningful unless absent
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
  const Entry& operator[](int32_t cell) const { return entries[cell]; }

  // The step (an index into the planner's neighbour order) by which the cell's node was reached.
  uint8_t& step(int32_t cell) { return steps[cell]; }
  uint8_t step(int32_t cell) const { return steps[cell]; }

  // Marks the cell's node closed, or takes it out of the closed set again (it becomes absent).
  void close(int32_t cell) {
    entries[cell].mark = kClosed;
    ++closedNodes;
  }
  void reopen(int32_t cell) {
    entries[cell].mark = kAbsent;
    --closedNodes;
  }
  // Forgets the cell's node.
  void forget(int32_t cell) { entries[cell].mark = kAbsent; }

  int32_t closedCount() const { return closedNodes; }
  int32_t cellCount() const { return cells; }

 private:
  void release();

  Entry* entries = nullptr;
  uint8_t* steps = nullptr;
  int32_t cells = 0;
  int32_t closedNodes = 0;
};
