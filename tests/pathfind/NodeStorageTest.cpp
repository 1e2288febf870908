// Node pool and closed-set hash table.
#include <gtest/gtest.h>

#include <vector>

#include "pathfind/NodeFactory.h"
#include "tests/pathfind/NodeHashTable.h"

namespace {

// The pool's first allocate(3) hands out three distinct nodes and then null. giveBack returns the
// most recent node first, so the next take repeats c. Five give-backs with three nodes in use
// still leave the count at 0, and a is handed out first again.
TEST(NodeFactory, HandsOutItsNodesInOrderUntilExhausted) {
  NodeFactory pool;
  EXPECT_EQ(pool.take(), nullptr);  // nothing allocated yet
  ASSERT_TRUE(pool.allocate(3));
  Node* a = pool.take();
  Node* b = pool.take();
  Node* c = pool.take();
  EXPECT_NE(a, nullptr);
  EXPECT_NE(b, nullptr);
  EXPECT_NE(c, nullptr);
  EXPECT_TRUE(a != b && b != c && a != c);
  EXPECT_EQ(pool.take(), nullptr);
  EXPECT_EQ(pool.usedCount(), 3);
  pool.giveBack();
  EXPECT_EQ(pool.take(), c);  // the last node handed out is the next handed out again
  for (int n = 0; n < 5; ++n) pool.giveBack();
  EXPECT_EQ(pool.usedCount(), 0);
  EXPECT_EQ(pool.take(), a);
}

// allocate with a count of zero or less fails and keeps both the nodes and the used count. A later
// positive allocate replaces them, with none in use.
TEST(NodeFactory, AllocateOfZeroOrLessKeepsThePreviousNodes) {
  NodeFactory pool;
  ASSERT_TRUE(pool.allocate(2));
  Node* first = pool.take();
  for (int n : {0, -4}) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(pool.allocate(n));
    EXPECT_EQ(pool.nodeCount(), 2);
    EXPECT_EQ(pool.usedCount(), 1);
  }
  EXPECT_TRUE(pool.allocate(4));
  EXPECT_EQ(pool.nodeCount(), 4);
  EXPECT_EQ(pool.usedCount(), 0);
  (void)first;
}

struct ResizeCase {
  int32_t requested;
  int32_t bits;
};

TEST(NodeHashTable, ResizeClampsToAnEvenExponentOfAtMost24) {
  // Each pair is a requested exponent and the one used: above 24 the value is clamped, odd values
  // are rounded down, and negative values become 0.
  const ResizeCase cases[] = {{25, 24}, {7, 6}, {8, 8}, {1, 0}, {0, 0}, {-3, 0}};
  for (const ResizeCase& c : cases) {
    SCOPED_TRACE(c.requested);
    NodeHashTable table;
    EXPECT_EQ(table.resize(c.requested), c.bits);
    EXPECT_EQ(table.bucketCount(), 1u << c.bits);
  }
}

TEST(NodeHashTable, BucketTakesTheLowBitsOfXAndYInEqualShares) {
  NodeHashTable table;
  table.resize(8);
  // With 8 bits each coordinate keeps 4 bits, so 16 wraps round to 0.
  EXPECT_EQ(table.bucketOf(0, 0), table.bucketOf(16, 16));
  EXPECT_NE(table.bucketOf(1, 0), table.bucketOf(0, 1));
  EXPECT_EQ(table.bucketOf(5, 3), 5u | 3u << 4);
  // The low four bits of -1 are all set, giving 15.
  EXPECT_EQ(table.bucketOf(-1, 0), 15u);
  table.resize(7);  // 3 bits each
  EXPECT_EQ(table.bucketCount(), 64u);
  // With 6 bits each coordinate keeps 3: 9 & 7 = 1 and 10 & 7 = 2.
  EXPECT_EQ(table.bucketOf(9, 10), 1u | 2u << 3);
  NodeHashTable single;
  // A default table has exponent 0 and one bucket, so every cell, even a negative one, maps to 0.
  EXPECT_EQ(single.bucketOf(12345, -6789), 0u);
}

TEST(NodeHashTable, InsertRefusesNullAndTheSameNodeTwice) {
  NodeHashTable table;
  table.resize(8);
  Node a{nullptr, 3, 4, 0, 0, nullptr};
  Node twin{nullptr, 3, 4, 0, 0, nullptr};
  EXPECT_FALSE(table.insert(nullptr));
  EXPECT_TRUE(table.insert(&a));
  EXPECT_FALSE(table.insert(&a));
  EXPECT_TRUE(table.insert(&twin));  // another node on the same cell is a different node
  EXPECT_EQ(table.count(), 2);
  NodeHashTable::Cursor cursor;
  EXPECT_EQ(table.find(cursor, 3, 4), &twin);  // the newest is at the head of the chain
}

// Three nodes share one bucket; each can be found and unlinked without losing the others.
TEST(NodeHashTable, FindAndUnlinkAnywhereInAChain) {
  for (int victim = 0; victim < 3; ++victim) {
    SCOPED_TRACE(victim);
    NodeHashTable table;
    table.resize(8);
    // With 4 bits per coordinate, 17 & 15 = 1 and 34 & 15 = 2, so all three nodes share the bucket
    // of (1, 2). Head insertion makes the chain nodes[2], nodes[1], nodes[0], so the victim loop
    // unlinks the tail, then the middle, then the head.
    Node nodes[3] = {{nullptr, 1, 2, 0, 0, nullptr}, {nullptr, 17, 2, 0, 0, nullptr}, {nullptr, 1, 34, 0, 0, nullptr}};
    for (Node& node : nodes) ASSERT_TRUE(table.insert(&node));
    NodeHashTable::Cursor cursor;
    ASSERT_EQ(table.find(cursor, nodes[victim].x, nodes[victim].y), &nodes[victim]);
    EXPECT_EQ(cursor.bucketIndex(), table.bucketOf(1, 2));
    EXPECT_EQ(cursor.unlink(), &nodes[victim]);
    EXPECT_EQ(cursor.unlink(), nullptr);  // the cursor stands on nothing now
    EXPECT_EQ(table.count(), 2);
    EXPECT_EQ(table.find(cursor, nodes[victim].x, nodes[victim].y), nullptr);
    for (int other = 0; other < 3; ++other)
      if (other != victim) {
        EXPECT_EQ(table.find(cursor, nodes[other].x, nodes[other].y), &nodes[other]);
      }
  }
}

TEST(NodeHashTable, MissLeavesTheCursorOnNothing) {
  NodeHashTable table;
  table.resize(4);
  Node a{nullptr, 0, 0, 0, 0, nullptr};
  table.insert(&a);
  NodeHashTable::Cursor cursor;
  // With 4 bucket bits each coordinate keeps 2, so (4, 4) hashes to the same bucket as (0, 0) but
  // does not match its cell.
  EXPECT_EQ(table.find(cursor, 4, 4), nullptr);  // same bucket, other cell
  EXPECT_EQ(cursor.node(), nullptr);
  EXPECT_EQ(cursor.unlink(), nullptr);
  EXPECT_EQ(table.count(), 1);
}

TEST(NodeHashTable, ClearHandsEveryChainedNodeBackAndResizeForgetsChains) {
  NodeFactory pool;
  pool.allocate(10);
  NodeHashTable table;
  // Four buckets for seven nodes ensures that some chains hold more than one node.
  table.resize(2);
  for (int n = 0; n < 7; ++n) {
    Node* node = pool.take();
    node->x = n;
    node->y = n * 3;
    ASSERT_TRUE(table.insert(node));
  }
  EXPECT_EQ(table.count(), 7);
  table.clear(pool);
  EXPECT_EQ(pool.usedCount(), 0);
  EXPECT_EQ(table.count(), 0);

  Node loose{nullptr, 1, 1, 0, 0, nullptr};
  table.insert(&loose);
  // resize drops the stack node without handing it to the pool, so the table then counts nothing.
  table.resize(6);
  EXPECT_EQ(table.count(), 0);
}

}  // namespace
