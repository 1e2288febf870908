// Planner: the shared part of the grid path planners — the problem, the cost grid, the open list,
// the per-cell table that serves as the closed set, and the result.
//
// Owns the cost grid (built from the caller's map by configure), the open list, the cell table and
// the nodes of the route found. Does not own the caller's map, which it reads only during configure.
// How the search runs is the business of the derived planner.
//
// A search keeps what it knows per cell (mark, cost so far, the step it came by) rather than in node
// records: a cell owns at most one node at a time, so the cell stands for its node, and the budget of
// nodes is a count of the cells that hold one. The route's nodes are made once the goal is reached.
// Configure allocates the grid and the cell table; the open list grows with the frontier.
#pragma once

#include <cstdint>

#include "pathfind/CellTable.h"
#include "pathfind/Node.h"
#include "pathfind/OpenQueue.h"

// One path problem: the map, the two end cells and the search settings.
struct PlanRequest {
  int32_t startX = 0;
  int32_t startY = 0;
  int32_t goalX = 0;
  int32_t goalY = 0;
  bool scaleDiagonal = false;  // a diagonal step costs sqrt(2) times the cell cost
  bool allowDiagonal = false;  // the four diagonal neighbours are considered at all
  int32_t nodeBudget = 0;      // most search nodes out at once; 0 means one per cell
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

  // Takes a new problem: builds the cost grid and sizes the cell table, the node budget and the open
  // list. False when the planner cannot start on it (an end cell outside the map, start equal to
  // goal, a map without a passable cell, a negative size, or no memory for the storage).
  bool configure(const PlanRequest& newRequest);

  // Begins a search on the configured problem.
  virtual void start();

  // Runs the search; true when it has finished.
  virtual bool search() = 0;

  // Hands every node back and empties the open list, the closed set and the result;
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
  // Nodes handed out: those in the open list and the closed set, and the one being expanded.
  int32_t usedNodeCount() const { return nodesOut; }

 protected:
  // The neighbour order of a search, as steps (dx, dy); a cell's step says which one reached it.
  static constexpr int32_t kStepX[8] = {-1, 0, 1, 1, -1, -1, 0, 1};
  static constexpr int32_t kStepY[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
  static constexpr bool kStepDiagonal[8] = {true, false, true, false, false, true, false, true};

  // Hands the open and closed nodes back, empties the open list, ends the search.
  void handBackNodes();

  // Makes the route's nodes, start to goal, by following the steps back from the goal cell, and
  // sets the result to the goal's node; no result when they cannot be allocated.
  void takeRoute(int32_t goalCell);

  bool finished = true;
  PlanRequest request;
  float* grid = nullptr;
  int32_t searchCalls = 0;
  OpenQueue open;
  CellTable cellTable;
  Node* result = nullptr;
  Node* routeNodes = nullptr;
  int32_t nodeLimit = 0;  // most nodes out at once
  int32_t nodesOut = 0;
};
