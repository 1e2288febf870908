// NodeFactory: the pool of search nodes a planner fills once per problem.
//
// Owns its nodes; hands them out in order and takes them back by count only, so a search allocates
// nothing. Does not know where handed-out nodes are kept (open list, closed set). The nodes of one
// allocate live in one block, reached through the pointer array in hand-out order: a pool of a
// million nodes costs two allocations, not a million.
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
  Node* take();

  // Takes one handed-out node back; nodes are interchangeable, so only the count goes down.
  void giveBack();

  // Nodes owned.
  int32_t nodeCount() const { return count; }
  // Nodes handed out.
  int32_t usedCount() const { return used; }

 private:
  void release();

  int32_t count = 0;
  Node** nodes = nullptr;
  int32_t used = 0;
  Node* block = nullptr;
};
