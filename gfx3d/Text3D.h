// Text at a 3D point: as camera-facing quads cut from the current font's sheet sprite (slot
// 65520 + font), or, with size 0, printed with the 2D font centred on the projected point.
#pragma once

#include <cstdint>

class Rainbows3D;

inline constexpr int32_t kFontSheetSlotBase = 65520;

// One character quad of the scene form: its four corners and the texture rectangle.
struct GlyphQuad {
  float corners[4][3];
  float s0, t0, cellU, cellV;
};

// The quads of the scene form for text at (x, y, z) with size and modelview m, given the sheet
// sprite's sizes (texture-coordinate width and height, nominal width and height).
void layoutText3D(const char* text, const float at[3], float size, const float m[16], int32_t texWidth,
                  int32_t texHeight, int32_t width, int32_t height, void (*emit)(const GlyphQuad&, void*),
                  void* context);

// Draws text at (x, y, z): scene form for size != 0, flat display form for size 0.
void drawText3D(Rainbows3D& state, const char* text, float x, float y, float z, float size);
