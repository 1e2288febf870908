// NodeFactory: pool of search nodes.
#include "pathfind/NodeFactory.h"

#include <cstddef>
#include <new>

NodeFactory::~NodeFactory() { release(); }

void NodeFactory::release() {
  delete[] nodes;
  nodes = nullptr;
  count = 0;
  used = 0;
}

bool NodeFactory::allocate(int32_t n) {
  if (n <= 0) return false;
  release();
  // Left uninitialised on purpose: a taker sets every field it needs, and untouched pages of a
  // large pool cost nothing.
  nodes = new (std::nothrow) Node[static_cast<size_t>(n)];
  if (nodes == nullptr) return false;
  count = n;
  return true;
}
