// CellTable: per-cell mark, cost and step.
#include "pathfind/CellTable.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

static_assert(std::is_trivially_copyable_v<CellTable::Entry>, "entries are cleared as bytes");

CellTable::~CellTable() { release(); }

void CellTable::release() {
  delete[] entries;
  delete[] steps;
  entries = nullptr;
  steps = nullptr;
  cells = 0;
  closedNodes = 0;
}

bool CellTable::allocate(int32_t n) {
  // Releasing first means a call with n of 0 or below, or one whose allocation fails, leaves no
  // arrays and no cells from before.
  release();
  if (n <= 0) return true;
  // Left uninitialised but for the marks: see the header.
  entries = new (std::nothrow) Entry[static_cast<size_t>(n)];
  steps = new (std::nothrow) uint8_t[static_cast<size_t>(n)];
  // Either allocation may fail alone; release frees the other one, so the table ends empty.
  if (entries == nullptr || steps == nullptr) {
    release();
    return false;
  }
  cells = n;
  clear();
  return true;
}

void CellTable::clear() {
  // All-zero bytes give every entry the mark kAbsent, which is 0.
  if (entries != nullptr) std::memset(static_cast<void*>(entries), 0, static_cast<size_t>(cells) * sizeof(Entry));
  closedNodes = 0;
}
