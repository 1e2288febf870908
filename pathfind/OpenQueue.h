// OpenQueue: the planner's open list — cells waiting to be expanded, lowest priority first and,
// among equal priorities, the one queued earliest.
//
// A four-way heap over (priority, queueing number): every push and every requeue draws a new number,
// so an entry whose priority is changed counts as queued anew. Owns its entry array, sized once;
// keeps each queued cell's heap position as the cell's state in the planner's CellTable, so that a
// cell's entry can be found and requeued in logarithmic time. Does not own the nodes.
#pragma once

#include <cstdint>

#include "pathfind/CellTable.h"

class OpenQueue {
 public:
  OpenQueue() = default;
  OpenQueue(const OpenQueue&) = delete;
  OpenQueue& operator=(const OpenQueue&) = delete;
  ~OpenQueue();

  // Drops the contents and makes room for n entries, recording positions in cells. False, leaving
  // room for none, when the entries cannot be allocated.
  bool setCapacity(uint32_t n, CellTable* cells);

  // Empties the queue; the positions of the cells it held are left to the owner to clear.
  void clear();

  uint32_t size() const { return count; }
  bool isEmpty() const { return count == 0; }

  // Queues a cell with priority f; refused (false) when full.
  bool push(int32_t cell, float f);

  // Gives the queued cell at heap position position (its state less CellTable::kOpenBase) the
  // priority f and a new queueing number.
  void requeue(int32_t position, float f);

  // Removes and returns the cell with the lowest priority, the earliest queued among equals; the
  // queue must not be empty.
  int32_t pop();

  // Makes the next queueing number n; lets a caller reach the point where the numbers run out and
  // the queue numbers its entries afresh, which otherwise takes four billion pushes.
  void continueNumberingAt(uint32_t n) { sequence = n; }

  // The cell at heap position i (any order), for walking the contents.
  int32_t cellAt(uint32_t i) const { return entries[i].cell; }

 private:
  // Children per heap node: four keep the heap shallow and a node's children in one cache line.
  static constexpr uint32_t kArity = 4;

  struct Entry {
    uint64_t key;  // priority in the high half (ordered as unsigned), queueing number in the low
    int32_t cell;
  };

  uint64_t nextKey(float f);
  void renumber();
  void siftUp(uint32_t i, Entry entry);
  void siftDown(uint32_t i, Entry entry);

  Entry* entries = nullptr;
  uint32_t capacity = 0;
  uint32_t count = 0;
  uint32_t sequence = 0;
  CellTable* cells = nullptr;
};
