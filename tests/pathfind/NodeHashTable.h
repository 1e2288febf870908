// NodeHashTable: the closed set of the tests' reference planner, chained buckets keyed on a node's
// grid cell.
//
// Owns only its bucket array; the nodes in its chains belong to a NodeFactory. A bucket is chosen
// by the low bits of x and of y in equal shares, so neighbouring cells land in different buckets.
#pragma once

#include <cstdint>

#include "pathfind/Node.h"

class NodeFactory;

class NodeHashTable {
 public:
  // A position in the table: the node found last and the link that points at it, so that the node
  // can be unlinked without walking its chain again.
  class Cursor {
   public:
    // Unlinks the node the cursor stands on and returns it; null when it stands on nothing. The
    // cursor stands on nothing afterwards.
    Node* unlink();

    // The node the cursor stands on, or null.
    Node* node() const { return current; }
    // Bucket index of the last lookup.
    uint32_t bucketIndex() const { return bucket; }

   private:
    friend class NodeHashTable;
    NodeHashTable* table = nullptr;
    uint32_t bucket = 0;
    Node* current = nullptr;
    Node** link = nullptr;
  };

  // Largest size exponent resize accepts.
  static constexpr int32_t kMaxBits = 24;

  NodeHashTable();
  NodeHashTable(const NodeHashTable&) = delete;
  NodeHashTable& operator=(const NodeHashTable&) = delete;
  virtual ~NodeHashTable();

  // Replaces the buckets by 2^b empty ones, b clamped to 0 ... 24 and rounded down to even; the old
  // chains are forgotten, not handed back. Returns the exponent used. When the new buckets cannot
  // be allocated the old ones stay, emptied, and their exponent is returned.
  int32_t resize(int32_t b);

  // Bucket index of cell (x, y).
  uint32_t bucketOf(int32_t x, int32_t y) const;

  // Puts the node at the head of its bucket's chain. False for null or when that very node is
  // already in the chain.
  bool insert(Node* node);

  // The first node of (x, y)'s chain lying on (x, y), or null; the cursor is left on it.
  Node* find(Cursor& cursor, int32_t x, int32_t y);

  // Nodes in all chains.
  int32_t count() const;

  // Hands every chained node back to the pool and empties every bucket.
  void clear(NodeFactory& pool);

  // Size exponent and number of buckets.
  int32_t bitCount() const { return bits; }
  uint32_t bucketCount() const { return uint32_t{1} << bits; }

 private:
  Node** buckets = nullptr;
  int32_t bits = 0;
};
