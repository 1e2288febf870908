// The few points where the 2D layer meets the 3D rasterizer, as hooks the 3D layer installs.
//
// The 2D layer sits below the 3D layer and must not include it; the 3D layer fills these in when it
// starts. Every hook may be null (a 2D-only program, tests), and then does nothing.
#pragma once

#include <cstdint>

struct RasterizerLink {
  // The display hands over the BackBuffer as the rasterizer's 16-bit RGB565 frame buffer.
  void (*attachFrameBuffer)(int32_t width, int32_t height, uint16_t* pixels) = nullptr;
  // The extension-string probe of display start-up.
  void (*probeExtensions)() = nullptr;
  // Deletes GL texture names (zero entries are skipped by GL itself).
  void (*deleteTextures)(int32_t count, const uint32_t* names) = nullptr;
  // Sets the current colour (r, g, b, a) from the blend command's factor.
  void (*setCurrentColour)(float r, float g, float b, float a) = nullptr;
  // Clears the scene's per-frame flag (the viewport command does, as the frame present does).
  void (*resetFrameFlag)() = nullptr;
};

extern RasterizerLink rasterizerLink;

// Clears the 3D scene's per-frame flag; the frame present and the viewport command call it.
inline void resetRasterizerFrameFlag() {
  if (rasterizerLink.resetFrameFlag != nullptr) rasterizerLink.resetFrameFlag();
}
