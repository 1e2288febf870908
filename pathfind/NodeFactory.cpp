// NodeFactory: pool of search nodes.
#include "pathfind/NodeFactory.h"

#include <cstddef>
#include <new>

NodeFactory::~NodeFactory() { release(); }

void NodeFactory::release() {
  delete[] block;
  delete[] nodes;
  block = nullptr;
  nodes = nullptr;
  count = 0;
  used = 0;
}

bool NodeFactory::allocate(int32_t n) {
  if (n <= 0) return false;
  release();
  Node** fresh = new (std::nothrow) Node*[static_cast<size_t>(n)];
  Node* freshBlock = new (std::nothrow) Node[static_cast<size_t>(n)];
  if (fresh == nullptr || freshBlock == nullptr) {
    delete[] fresh;
    delete[] freshBlock;
    return false;
  }
  for (int32_t made = 0; made < n; ++made) fresh[made] = &freshBlock[made];
  nodes = fresh;
  block = freshBlock;
  count = n;
  return true;
}

Node* NodeFactory::take() {
  if (nodes == nullptr || used >= count) return nullptr;
  return nodes[used++];
}

void NodeFactory::giveBack() {
  if (used > 0) --used;
}
