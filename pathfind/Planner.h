// Planner: the shared part of the grid path planners — the problem, the cost grid, the node
// storage, the open list and the closed set, and the result.
//
// Owns the cost grid (built from the caller's map by configure), the node pool, the open list and
// the per-cell table that serves as the closed set and as the index of the open list. Does not own
// the caller's map, which it reads only during configure. How the search runs is the business of
// the derived planner. Everything a search needs is allocated by configure, none during a search.
#pragma once

#include <cstdint>

#include "pathfind/CellTable.h"
#include "pathfind/Node.h"
#include "pathfind/NodeFactory.h"
#include "pathfind/OpenQueue.h"

// One path problem: the map, the two end cells and the search settings.
struct PlanRequest {
  int32_t startX = 0;
  int32_t startY = 0;
  int32_t goalX = 0;
  int32_t goalY = 0;
  bool scaleDiagonal = false;  // a diagonal step costs sqrt(2) times the cell cost
  bool allowDiagonal = false;  // the four diagonal neighbours are considered at all
  int32_t nodeBudget = 0;      // search nodes to pre-allocate; 0 means one per cell
  int32_t openCapacity = 0;    // capacity of the open list; 0 means one per cell
  int32_t hashBits = 0;        // size exponent of a hashed closed set; unused by the per-cell table
  float heuristicWeight = 0;   // blend between cost (0) and distance (1)
  int32_t width = 0;
  int32_t height = 0;
  const double* cells = nullptr;  // width * height values, x fastest; > 0 passable, else a wall
};

class Planner {
 public:
  // Grid entry of a cell that cannot be entered.
  static constexpr float kBlocked = -1.0f;
  // Factor of a diagonal step's cost when diagonals are scaled.
  static constexpr float kDiagonalFactor = 1.4142137f;

  Planner() = default;
  Planner(const Planner&) = delete;
  Planner& operator=(const Planner&) = delete;
  virtual ~Planner();

  // Takes a new problem: builds the cost grid and sizes the pool, the open list and the closed
  // set. False when the planner cannot start on it (an end cell outside the map, start equal to
  // goal, a map without a passable cell, a negative size, or no memory for the storage).
  bool configure(const PlanRequest& newRequest);

  // Begins a search on the configured problem.
  virtual void start();

  // Runs the search; true when it has finished.
  virtual bool search() = 0;

  // Hands every node back to the pool and empties the open list, the closed set and the result;
  // keeps the grid, so the same problem can be started again.
  virtual void reset();

  // Frees the cost grid and forgets the problem and the result.
  void releaseGrid();

  // Cost of the path found (g of the goal node), or -1 without one.
  float pathCost() const;
  // Nodes on the path found, start and goal included; 0 without one.
  int32_t pathLength() const;
  // Entries in the open list and nodes in the closed set.
  int32_t openCount() const;
  int32_t closedCount() const;

  // The goal node of the path found (follow parent to the start), or null.
  const Node* resultNode() const { return result; }
  bool isFinished() const { return finished; }
  int32_t searchCallCount() const { return searchCalls; }
  const PlanRequest& currentRequest() const { return request; }
  // Step cost of a cell in the grid, kBlocked for a wall; only for a configured planner.
  float gridCost(int32_t x, int32_t y) const { return grid[static_cast<int64_t>(y) * request.width + x]; }
  const NodeFactory& nodePool() const { return pool; }

 protected:
  // Hands the open and closed nodes back, empties the open list, ends the search.
  void handBackNodes();

  bool finished = true;
  NodeFactory pool;
  PlanRequest request;
  float* grid = nullptr;
  int32_t searchCalls = 0;
  OpenQueue open;
  CellTable cellTable;
  Node* result = nullptr;
};
