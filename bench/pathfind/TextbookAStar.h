// TextbookAStar: the usual A* over a cost grid, the peer the planner is measured against.
//
// Binary heap of (priority, cell) with decrease-key by pushing again and skipping stale entries,
// g and parent per cell, a closed flag per cell. Same map reading and step costs as the planner
// (1 + value / largest value, four neighbours), priority g + Manhattan distance.
#pragma once

#include "runtime/Number.h"
#include "runtime/RuntimeArray.h"

// Writes a cheapest route into path as rows [x, y]; returns its length, 0 when there is none.
Number textbookFindPath(const NumberArray& map, NumberArray& path, int startX, int startY, int goalX, int goalY);
