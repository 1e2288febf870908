// The 5 x 7 pixel alphabet all of the game's lettering is drawn from: the two font sheets, the
// panel labels, the digits and the words of the menu picture.
#pragma once

#include <cstdint>

// Row r (0 = top) of character c as five bits, bit 4 = leftmost column; 0 for characters outside
// 32...126.
uint8_t glyphRow(int c, int r);

inline constexpr int kGlyphColumns = 5;
inline constexpr int kGlyphRows = 7;
