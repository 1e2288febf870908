// CellTable: per-cell node and state arrays.
#include "pathfind/CellTable.h"

#include <algorithm>
#include <cstddef>
#include <new>

CellTable::~CellTable() { release(); }

void CellTable::release() {
  delete[] nodes;
  delete[] states;
  nodes = nullptr;
  states = nullptr;
  cells = 0;
  closedNodes = 0;
}

bool CellTable::allocate(int32_t n) {
  release();
  if (n <= 0) return true;
  nodes = new (std::nothrow) Node*[static_cast<size_t>(n)];
  states = new (std::nothrow) int32_t[static_cast<size_t>(n)];
  if (nodes == nullptr || states == nullptr) {
    release();
    return false;
  }
  cells = n;
  clear();
  return true;
}

void CellTable::clear() {
  std::fill(nodes, nodes + cells, nullptr);
  std::fill(states, states + cells, kAbsent);
  closedNodes = 0;
}
