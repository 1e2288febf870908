// NodeFactory: the pool of search nodes a planner fills once per problem.
//
// Owns its nodes; hands them out in order and takes them back by count only, so a search allocates
// nothing. Does not know where handed-out nodes are kept (open list, closed set). The nodes live in
// one block in hand-out order, so the node handed out n-th is nodes[n]: a pool of a million nodes
// is one allocation, and its pages are touched only as nodes are taken.
#pragma once

#include <cstdint>

#include "pathfind/Node.h"

class NodeFactory {
 public:
  NodeFactory() = default;
  NodeFactory(const NodeFactory&) = delete;
  NodeFactory& operator=(const NodeFactory&) = delete;
  virtual ~NodeFactory();

  // Replaces every owned node by n fresh ones and hands none out. n of 0 or below changes nothing
  // and returns false; so does a failed allocation, which leaves the pool empty.
  bool allocate(int32_t n);

  // The next unused node (holding whatever values it had last), or null when all are handed out.
  Node* take() {
    if (nodes == nullptr || used >= count) return nullptr;
    return &nodes[used++];
  }

  // Takes one handed-out node back; nodes are interchangeable, so only the count goes down.
  void giveBack() {
    if (used > 0) --used;
  }

  // The node at hand-out position i (below nodeCount()).
  Node* nodeAt(int32_t i) { return &nodes[i]; }
  // Hand-out position of a node of this pool.
  int32_t indexOf(const Node* node) const { return static_cast<int32_t>(node - nodes); }

  // Nodes owned.
  int32_t nodeCount() const { return count; }
  // Nodes handed out.
  int32_t usedCount() const { return used; }

 private:
  void release();

  int32_t count = 0;
  Node* nodes = nullptr;
  int32_t used = 0;
};
