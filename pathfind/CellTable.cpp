// CellTable: per-cell node, cost and state.
#include "pathfind/CellTable.h"

#include <cstring>
#include <new>
#include <type_traits>

static_assert(std::is_trivially_copyable_v<CellTable::Entry>, "entries are cleared as bytes");

CellTable::~CellTable() { delete[] entries; }

bool CellTable::allocate(int32_t n) {
  delete[] entries;
  entries = nullptr;
  cells = 0;
  closedNodes = 0;
  if (n <= 0) return true;
  entries = new (std::nothrow) Entry[static_cast<size_t>(n)];
  if (entries == nullptr) return false;
  cells = n;
  clear();
  return true;
}

void CellTable::clear() {
  if (entries != nullptr) std::memset(entries, 0, static_cast<size_t>(cells) * sizeof(Entry));
  closedNodes = 0;
}
