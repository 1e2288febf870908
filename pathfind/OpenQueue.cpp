// OpenQueue: four-way heap keyed on (priority, queueing number).
#include "pathfind/OpenQueue.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// The float's order as an unsigned integer: negative values flipped entirely, others with the sign
// bit set. -0 is taken as +0 first, since the two compare equal as priorities.
uint32_t orderedBits(float f) {
  f += 0.0f;
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

}  // namespace

OpenQueue::~OpenQueue() { delete[] entries; }

bool OpenQueue::setCapacity(uint32_t n, CellTable* cellTable) {
  delete[] entries;
  entries = nullptr;
  capacity = 0;
  count = 0;
  sequence = 0;
  cells = cellTable;
  if (n == 0) return true;
  entries = new (std::nothrow) Entry[n];
  if (entries == nullptr) return false;
  capacity = n;
  return true;
}

void OpenQueue::clear() {
  count = 0;
  sequence = 0;
}

uint64_t OpenQueue::nextKey(float f) {
  if (sequence == UINT32_MAX) renumber();
  return uint64_t{orderedBits(f)} << 32 | sequence++;
}

// Queueing numbers ran out: number the queued entries again from 0 in their present order. Order
// is kept, so the heap stays a heap.
void OpenQueue::renumber() {
  std::vector<uint32_t> order(count);
  for (uint32_t i = 0; i < count; ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) { return entries[a].key < entries[b].key; });
  for (uint32_t rank = 0; rank < count; ++rank)
    entries[order[rank]].key = (entries[order[rank]].key & 0xFFFFFFFF00000000u) | rank;
  sequence = count;
}

bool OpenQueue::push(int32_t cell, float f) {
  if (count == capacity) return false;
  siftUp(count++, Entry{nextKey(f), cell});
  return true;
}

void OpenQueue::requeue(int32_t position, float f) {
  const uint32_t i = static_cast<uint32_t>(position);
  Entry entry{nextKey(f), entries[i].cell};
  if (i > 0 && entry.key < entries[(i - 1) / kArity].key)
    siftUp(i, entry);
  else
    siftDown(i, entry);
}

int32_t OpenQueue::pop() {
  const int32_t cell = entries[0].cell;
  --count;
  if (count > 0) siftDown(0, entries[count]);
  return cell;
}

void OpenQueue::siftUp(uint32_t i, Entry entry) {
  while (i > 0) {
    const uint32_t parent = (i - 1) / kArity;
    if (entries[parent].key <= entry.key) break;
    entries[i] = entries[parent];
    (*cells)[entries[i].cell].state = CellTable::kOpenBase + static_cast<int32_t>(i);
    i = parent;
  }
  entries[i] = entry;
  (*cells)[entry.cell].state = CellTable::kOpenBase + static_cast<int32_t>(i);
}

void OpenQueue::siftDown(uint32_t i, Entry entry) {
  for (;;) {
    const uint32_t first = kArity * i + 1;
    if (first >= count) break;
    const uint32_t last = first + kArity < count ? first + kArity : count;
    uint32_t child = first;
    for (uint32_t other = first + 1; other < last; ++other)
      if (entries[other].key < entries[child].key) child = other;
    if (entry.key <= entries[child].key) break;
    entries[i] = entries[child];
    (*cells)[entries[i].cell].state = CellTable::kOpenBase + static_cast<int32_t>(i);
    i = child;
  }
  entries[i] = entry;
  (*cells)[entry.cell].state = CellTable::kOpenBase + static_cast<int32_t>(i);
}
