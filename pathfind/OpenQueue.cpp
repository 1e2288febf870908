// OpenQueue: four-way heap keyed on (priority, queueing number), stale entries dropped lazily.
#include "pathfind/OpenQueue.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace {

// Entries stored before the first growth: the frontier of a search across a few hundred cells.
constexpr uint32_t kFirstCapacity = 1024;

// The float's order as an unsigned integer: negative values flipped entirely, others with the sign
// bit set. -0 is taken as +0 first, since the two compare equal as priorities.
uint32_t orderedBits(float f) {
  f += 0.0f;
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

}  // namespace

OpenQueue::~OpenQueue() {
  delete[] keys;
  delete[] cellOf;
}

bool OpenQueue::setLimit(uint32_t newLimit, CellTable* cellTable) {
  clear();
  limit = 0;
  cells = cellTable;
  if (!resize(std::min(newLimit, kFirstCapacity))) return false;
  limit = newLimit;
  return true;
}

void OpenQueue::clear() {
  count = 0;
  live = 0;
  stale = 0;
  sequence = CellTable::kFirstQueueNumber;
}

// Moves the entries into storage for n of them (n at least count); false, changing nothing, when it
// cannot be allocated.
bool OpenQueue::resize(uint32_t n) {
  uint64_t* newKeys = nullptr;
  int32_t* newCells = nullptr;
  if (n > 0) {
    newKeys = new (std::nothrow) uint64_t[n];
    newCells = new (std::nothrow) int32_t[n];
    if (newKeys == nullptr || newCells == nullptr) {
      delete[] newKeys;
      delete[] newCells;
      return false;
    }
    std::copy(keys, keys + count, newKeys);
    std::copy(cellOf, cellOf + count, newCells);
  }
  delete[] keys;
  delete[] cellOf;
  keys = newKeys;
  cellOf = newCells;
  capacity = n;
  return true;
}

bool OpenQueue::makeRoom(uint32_t n) {
  // Mostly stale: dropping them may make room without growing.
  if (stale > 0 && stale >= count / 2) {
    dropStale();
    if (capacity - count >= n) return true;
  }
  // Live entries never exceed the limit, and stale ones are dropped before they outnumber them.
  const uint64_t needed = uint64_t{count} + n;
  const uint64_t most = std::max<uint64_t>(std::min<uint64_t>(2 * uint64_t{limit} + 2, UINT32_MAX), needed);
  const uint64_t wanted = std::min(std::max({2 * uint64_t{capacity}, uint64_t{kFirstCapacity}, needed}), most);
  if (wanted <= UINT32_MAX && resize(static_cast<uint32_t>(wanted))) return true;
  if (stale == 0) return false;
  dropStale();
  return capacity - count >= n;
}

void OpenQueue::add(int32_t cell, float f) {
  if (sequence == UINT32_MAX) renumber();
  (*cells)[cell].mark = sequence;
  siftUp(count++, uint64_t{orderedBits(f)} << 32 | sequence++, cell, 0);
}

int32_t OpenQueue::pop() {
  for (;;) {
    const uint64_t topKey = keys[0];
    const int32_t topCell = cellOf[0];
    --count;
    if (count > 0) siftDown(0, keys[count], cellOf[count]);
    if ((*cells)[topCell].mark == static_cast<uint32_t>(topKey)) {
      --live;
      return topCell;
    }
    --stale;
  }
}

void OpenQueue::continueNumberingAt(uint32_t n) { sequence = std::max(n, CellTable::kFirstQueueNumber); }

void OpenQueue::dropStale() {
  uint32_t kept = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (!isLive(i)) continue;
    keys[kept] = keys[i];
    cellOf[kept] = cellOf[i];
    ++kept;
  }
  count = kept;
  stale = 0;
  heapify();
}

// Queueing numbers ran out: number the live entries again from the first number in their present
// order. Order is kept, so ties are still served first come, first served.
void OpenQueue::renumber() {
  std::vector<std::pair<uint64_t, int32_t>> sorted;
  sorted.reserve(live);
  for (uint32_t i = 0; i < count; ++i)
    if (isLive(i)) sorted.emplace_back(keys[i], cellOf[i]);
  std::sort(sorted.begin(), sorted.end());
  count = static_cast<uint32_t>(sorted.size());
  stale = 0;
  sequence = CellTable::kFirstQueueNumber;
  // A sorted array is a heap already.
  for (uint32_t i = 0; i < count; ++i) {
    keys[i] = (sorted[i].first & 0xFFFFFFFF00000000u) | sequence;
    cellOf[i] = sorted[i].second;
    (*cells)[cellOf[i]].mark = sequence++;
  }
}

void OpenQueue::heapify() {
  if (count < 2) return;
  for (uint32_t i = (count - 2) / kArity + 1; i-- > 0;) siftDown(i, keys[i], cellOf[i]);
}

void OpenQueue::siftUp(uint32_t i, uint64_t key, int32_t cell, uint32_t top) {
  uint64_t* const k = keys;
  int32_t* const c = cellOf;
  while (i > top) {
    const uint32_t parent = (i - 1) / kArity;
    if (k[parent] <= key) break;
    k[i] = k[parent];
    c[i] = c[parent];
    i = parent;
  }
  k[i] = key;
  c[i] = cell;
}

// Bottom-up: the hole at i goes down along the smallest children to a leaf without comparing them
// with the key being placed, which, taken from the heap's end, mostly belongs near the bottom
// anyway; then the key rises from there, but not above i. The smallest of four children is picked
// by arithmetic on the comparisons, not by branches, which would be mispredicted half the time.
void OpenQueue::siftDown(uint32_t i, uint64_t key, int32_t cell) {
  uint64_t* const k = keys;
  int32_t* const c = cellOf;
  const uint32_t n = count;
  const uint32_t top = i;
  for (;;) {
    const uint32_t first = kArity * i + 1;
    uint32_t child;
    if (first + kArity <= n) {
      const uint32_t a = first + static_cast<uint32_t>(k[first + 1] < k[first]);
      const uint32_t b = first + 2 + static_cast<uint32_t>(k[first + 3] < k[first + 2]);
      child = a + ((b - a) & (0u - static_cast<uint32_t>(k[b] < k[a])));
    } else if (first < n) {
      child = first;
      for (uint32_t other = first + 1; other < n; ++other)
        if (k[other] < k[child]) child = other;
    } else {
      break;
    }
    k[i] = k[child];
    c[i] = c[child];
    i = child;
  }
  siftUp(i, key, cell, top);
}
