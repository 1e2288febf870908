// AStarPlanner: best-first search over the cost grid with a priority blended between the cost so
// far and the distance still to go.
//
// Owns nothing beyond what Planner holds. One call of search runs the whole search.
#pragma once

#include "pathfind/Planner.h"

class AStarPlanner : public Planner {
 public:
  ~AStarPlanner() override = default;

  // Puts the start node alone into the open list.
  void start() override;

  // Searches until the goal is taken from the open list or the open list runs dry; always true.
  // Running out of the node budget, open-list room or memory ends the search without a path.
  bool search() override;

 private:
  template <bool kDiagonal>
  bool run();
  bool abandon(int32_t currentCell);
};
