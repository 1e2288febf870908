// OpenQueue: the planner's open list — cells waiting to be expanded, lowest priority first and,
// among equal priorities, the one queued earliest.
//
// A four-way heap over (priority, queueing number): every push and every requeue draws a new number,
// so an entry whose priority is changed counts as queued anew. A requeue does not look for the old
// entry; it queues a new one and records the new number as the cell's mark in the planner's
// CellTable, which makes the old entry stale. A stale entry is dropped when it reaches the top, or
// all at once when stale entries would otherwise make the storage grow. Its size and its limit count
// live entries only. The entry storage starts small and grows as the queue does, so a search pays for
// the frontier it has rather than for one entry per cell. Owns the entries; does not own the nodes.
#pragma once

#include <cstdint>

#include "pathfind/CellTable.h"

class OpenQueue {
 public:
  OpenQueue() = default;
  OpenQueue(const OpenQueue&) = delete;
  OpenQueue& operator=(const OpenQueue&) = delete;
  ~OpenQueue();

  // Drops the contents and accepts up to limit live entries, recording queueing numbers in cells.
  // False, leaving a limit of 0, when the first storage cannot be allocated.
  bool setLimit(uint32_t limit, CellTable* cells);

  // Empties the queue; the marks of the cells it held are left to the owner to clear.
  void clear();

  // Live entries.
  uint32_t size() const { return live; }
  bool isEmpty() const { return live == 0; }
  bool isFull() const { return live >= limit; }

  // Makes sure n more entries (pushes or requeues) can be stored; false when memory ran out.
  bool reserve(uint32_t n = 1) { return capacity - count >= n || makeRoom(n); }

  // Queues a cell with priority f; the caller has checked isFull and reserve.
  void push(int32_t cell, float f) {
    ++live;
    add(cell, f);
  }

  // Gives an open cell the priority f and a new queueing number; the caller has checked reserve.
  void requeue(int32_t cell, float f) {
    add(cell, f);
    ++stale;  // after add, which may renumber and forget the stale entries counted so far
  }

  // Removes and returns the cell with the lowest priority, the earliest queued among equals; the
  // queue must not be empty.
  int32_t pop();

  // Makes the next queueing number n (at least CellTable::kFirstQueueNumber); lets a caller reach the
  // point where the numbers run out and the queue numbers its entries afresh, which otherwise takes
  // four billion pushes.
  void continueNumberingAt(uint32_t n);

  // Entries stored, live and stale.
  uint32_t storedCount() const { return count; }

 private:
  // Children per heap node: four keep the heap shallow and a node's children in one cache line.
  static constexpr uint32_t kArity = 4;

  // An entry is a key, the priority in the high half (ordered as unsigned) and the queueing number in
  // the low, and a cell; keys and cells are kept apart so that comparing a node's children reads
  // only keys.
  bool isLive(uint32_t i) const { return (*cells)[cellOf[i]].mark == static_cast<uint32_t>(keys[i]); }
  bool makeRoom(uint32_t n);
  bool resize(uint32_t n);
  void add(int32_t cell, float f);
  void dropStale();
  void renumber();
  void heapify();
  void siftUp(uint32_t i, uint64_t key, int32_t cell, uint32_t top);
  void siftDown(uint32_t i, uint64_t key, int32_t cell);

  uint64_t* keys = nullptr;
  int32_t* cellOf = nullptr;
  uint32_t capacity = 0;  // entries stored before the storage must grow
  uint32_t count = 0;     // entries stored
  uint32_t live = 0;
  uint32_t stale = 0;
  uint32_t limit = 0;
  uint32_t sequence = CellTable::kFirstQueueNumber;
  CellTable* cells = nullptr;
};
