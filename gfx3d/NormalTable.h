// The table of 162 unit normals that model records index, and the nearest-entry search that turns
// a free normal into an index.
//
// The table is the one of the MD2 model format (the vertices of a subdivided icosahedron); its order
// is part of the stored model format and must never change.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int kNormalCount = 162;

// Entry k of the normal table; x, y, z.
extern const std::array<std::array<float, 3>, kNormalCount> kNormalTable;

// The normal for a record's index; indices beyond the table give entry 0.
inline const std::array<float, 3>& normalFromIndex(uint8_t index) {
  return kNormalTable[index < kNormalCount ? index : 0];
}

// The table index whose entry is closest to n: normalises n when its squared length exceeds 1e-7,
// then takes the smallest |n.n - t.n| (a later index wins ties; the first exact 0 ends the search).
// A zero normal gives 0.
uint8_t nearestNormalIndex(float x, float y, float z);
