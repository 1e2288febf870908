// Path-finding commands: the game's entry to the grid planner.
//
// Thin: converts the arguments, runs an AStarPlanner made for the call, writes the route.
#pragma once

#include "runtime/Number.h"
#include "runtime/RuntimeArray.h"

// Finds a cheapest four-connected route from (startX, startY) to (goalX, goalY) on a 2-D cost map
// (cell (x, y) is map[x][y]; above 0 passable at that cost, else a wall) and writes it to path as
// rows [x, y] from start to goal. Returns the number of rows; 0, with path emptied to [0][0], when
// there is no route. heuristicWeight blends the ordering from cost (0) to distance (1).
Number cmdFindPath(const NumberArray& map, NumberArray& path, Number heuristicWeight, Number startX, Number startY,
                   Number goalX, Number goalY);
