// Primitives: single pixels, lines, filled rectangles, pixel read-back, and 24-bit BMP writing.
//
// Each draws into (or reads from) the Screen it is given. Pixels and lines are placed relative to the
// clip origin but bounded by the whole display; rectangles are clipped to the display. Owns no state.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "gfx2d/Sprite.h"

struct Screen;

// Stores colour (RGB565) at (x, y) through the current pixel store, if on the display.
void plotPixel(Screen& target, int32_t x, int32_t y, uint16_t colour);
// Bresenham line, both end points drawn, every point through plotPixel.
void drawLine(Screen& target, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour);
// Fills the rectangle (negative sizes grow leftwards/upwards), clipped to the display.
void fillRect(Screen& target, int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour);
// The colour number of the pixel at (x, y), 0 outside the display.
uint32_t readPixel(const Screen& target, int32_t x, int32_t y);
// Writes the sprite as an uncompressed 24-bit BMP; false if the file cannot be opened.
bool writeBmp(const Sprite& sprite, const char* path);
// The uncompressed 24-bit BMP of w x h RGB565 pixels (row pitch = w); the pixels may be null (a
// sprite with a size but no pixels), which gives black.
std::vector<uint8_t> encodeBmpPixels(const uint16_t* pixels, int32_t w, int32_t h);
// Writes encodeBmpPixels to an open file; false when not all of it was written.
bool writeBmpPixels(FILE* file, const uint16_t* pixels, int32_t w, int32_t h);
