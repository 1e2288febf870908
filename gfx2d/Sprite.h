// Sprite: a picture of RGB565 pixels in upper memory with per-row key flags, and the operations
// that fill one (conversion from a decoded picture, a grab from the BackBuffer) or empty it.
//
// Owns nothing beyond the record's own pixels and row flags. Slot tables, GL textures and the
// per-slot sizes belong to the renderer (OpenGLRainbows).
#pragma once

#include <cstdint>

#include "gfx2d/Screen.h"

struct RgbaImage;

struct Sprite {
  uint32_t textureName = 0;
  int32_t width = 0;  // 0 = empty
  int32_t height = 0;
  uint16_t* pixels = nullptr;   // width x height, rows of exactly width pixels; upper memory
  uint8_t* rowFlags = nullptr;  // one byte per row: 1 if the row holds a key-coloured pixel
  uint8_t hasTransparency = 0;  // 1 if any pixel is key-coloured
  uint16_t keyColour = kSpriteKeyColour;
};

// Makes the record empty without freeing anything.
void initSprite(Sprite& sprite);
// Frees the pixels and row flags back to upper memory and makes the record empty.
void releaseSprite(Sprite& sprite);

// Converts the rectangle x1..x2, y1..y2 (inclusive; right and bottom edges limited to the picture)
// of image into sprite: alpha 0 becomes the key colour, any other alpha is opaque. "Out of memory"
// and an empty sprite when upper memory is exhausted.
void convertImage(Sprite& sprite, const RgbaImage& image, int32_t x1, int32_t x2, int32_t y1, int32_t y2);
// Converts the whole picture.
void convertImage(Sprite& sprite, const RgbaImage& image);

// Copies the rectangle of source's BackBuffer from (x1, y1) of size |x2 - x1| x |y2 - y1| (viewport
// coordinates) into sprite; only the part inside the clip rectangle is copied. A rectangle wholly
// outside gives a sprite with a size but no pixels.
void grabRect(const Screen& source, Sprite& sprite, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
