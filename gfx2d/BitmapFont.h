// Bitmap fonts: a picture sheet cut into 16 columns of equal cells, one sprite per character.
//
// Owns the glyph sprites of a font and the built-in 8 x 8 font; printing draws glyphs with the
// ordinary sprite placement. The 16 font slots and the current font number belong to the renderer.
#pragma once

#include <cstdint>
#include <cstdio>

#include "gfx2d/Sprite.h"

struct RgbaImage;
class SpriteDrawing;

struct BitmapFont {
  int16_t glyphWidth = 0;  // also the advance per character
  int16_t glyphHeight = 0;
  Sprite glyphs[256];
  int32_t glyphCount = 128;
};

inline constexpr int32_t kFontSlotCount = 16;

// The font all printing uses, 0 ... 15.
extern int32_t currentFont;

// Makes the font new: no cell size, all glyphs empty, 128 glyphs.
void initFont(BitmapFont& font);
// Releases all 256 glyph sprites.
void releaseFont(BitmapFont& font);
// Cuts image into 128 (wide sheet) or 256 (tall sheet) glyphs of width / 16 pixels.
bool cutSheet(BitmapFont& font, const RgbaImage& image);
// Loads a sheet (BMP, then PNG, black transparent) from path and cuts it; false if neither decodes.
bool loadFont(BitmapFont& font, const char* path);
// The same from an open file at its first byte; path only names it in messages.
bool loadFont(BitmapFont& font, FILE* file, const char* path);
// Builds the built-in 8 x 8 font: white glyphs with a dark outline for codes 32 ... 127.
void buildDefaultFont(BitmapFont& font);
// Draws each byte of text (up to its NUL) as glyph (byte mod glyphCount) through drawing, advancing x
// by glyphWidth.
void printText(SpriteDrawing& drawing, const BitmapFont& font, const char* text, int32_t x, int32_t y);
