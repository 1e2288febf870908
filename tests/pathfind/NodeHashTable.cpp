// NodeHashTable: chained closed set keyed on (x, y).
#include "tests/pathfind/NodeHashTable.h"

#include <algorithm>
#include <new>

#include "pathfind/NodeFactory.h"

// The node is unlinked by writing its successor through the stored link, which is either the
// bucket slot or the previous node's next field. The chain therefore stays whole without being
// walked again. The unlinked node's own next field is left unchanged.
Node* NodeHashTable::Cursor::unlink() {
  if (current == nullptr) return nullptr;
  Node* node = current;
  *link = node->next;
  current = nullptr;
  return node;
}

NodeHashTable::NodeHashTable() : buckets(new Node* [1] { nullptr }) {}

NodeHashTable::~NodeHashTable() { delete[] buckets; }

int32_t NodeHashTable::resize(int32_t b) {
  // The low bit is cleared after clamping, so the two coordinates get equal shares: 25 becomes 24,
  // 7 becomes 6, 1 becomes 0 and -3 becomes 0.
  b = std::clamp(b, 0, kMaxBits) & ~1;
  const size_t size = size_t{1} << b;
  Node** fresh = new (std::nothrow) Node*[size];
  if (fresh == nullptr) {
    // On allocation failure the old array is kept but emptied, and its nodes are not handed back
    // to any pool.
    std::fill(buckets, buckets + bucketCount(), nullptr);
    return bits;
  }
  std::fill(fresh, fresh + size, nullptr);
  delete[] buckets;
  buckets = fresh;
  bits = b;
  return bits;
}

uint32_t NodeHashTable::bucketOf(int32_t x, int32_t y) const {
  // Each coordinate contributes its low bits/2 bits: with 8 bits, k = 4 and m = 15, so (5, 3) maps
  // to 5 | 3 << 4 = 53. Negative coordinates use their two's-complement bits, so -1 gives 15. With
  // 0 bits, m is 0 and every cell maps to bucket 0.
  const uint32_t k = static_cast<uint32_t>(bits) / 2;
  const uint32_t m = (uint32_t{1} << k) - 1;
  return (static_cast<uint32_t>(x) & m) | ((static_cast<uint32_t>(y) & m) << k);
}

bool NodeHashTable::insert(Node* node) {
  if (node == nullptr) return false;
  Node*& head = buckets[bucketOf(node->x, node->y)];
  // Duplicates are detected by pointer identity only, so a second node on the same cell is
  // accepted.
  for (Node* chained = head; chained != nullptr; chained = chained->next)
    if (chained == node) return false;
  node->next = head;
  head = node;
  return true;
}

Node* NodeHashTable::find(Cursor& cursor, int32_t x, int32_t y) {
  cursor.table = this;
  cursor.bucket = bucketOf(x, y);
  Node** link = &buckets[cursor.bucket];
  while (*link != nullptr && ((*link)->x != x || (*link)->y != y)) link = &(*link)->next;
  cursor.link = link;
  cursor.current = *link;
  return cursor.current;
}

int32_t NodeHashTable::count() const {
  int32_t total = 0;
  for (uint32_t b = 0; b < bucketCount(); ++b)
    for (const Node* node = buckets[b]; node != nullptr; node = node->next) ++total;
  return total;
}

void NodeHashTable::clear(NodeFactory& pool) {
  for (uint32_t b = 0; b < bucketCount(); ++b) {
    // giveBack takes no node, so each chained node costs one call; the bucket is emptied only
    // after its chain has been walked.
    for (const Node* node = buckets[b]; node != nullptr; node = node->next) pool.giveBack();
    buckets[b] = nullptr;
  }
}
