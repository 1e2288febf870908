// Node: one search node of the path planner, a grid cell with its cost and priority.
//
// Nodes are plain records owned by a NodeFactory pool; the open list and the closed set only point
// at them. Every field is set by whoever takes a node from the pool.
#pragma once

#include <cstdint>

struct Node {
  Node* parent;  // node this one was reached from; null for the start node
  int32_t x;
  int32_t y;
  float f;     // priority in the open list
  float g;     // cost from the start
  Node* next;  // next node in the same closed-set bucket
};
