// CellTable: per-cell node, cost and state.
#include "pathfind/CellTable.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>

static_assert(std::is_trivially_copyable_v<CellTable::Entry>, "entries are cleared and allocated as bytes");

CellTable::~CellTable() { std::free(entries); }

bool CellTable::allocate(int32_t n) {
  std::free(entries);
  entries = nullptr;
  cells = 0;
  closedNodes = 0;
  if (n <= 0) return true;
  entries = static_cast<Entry*>(std::calloc(static_cast<size_t>(n), sizeof(Entry)));
  if (entries == nullptr) return false;
  cells = n;
  return true;
}

void CellTable::clear() {
  if (entries != nullptr) std::memset(entries, 0, static_cast<size_t>(cells) * sizeof(Entry));
  closedNodes = 0;
}
