// What the 3D layer reads from and hands to the 2D renderer: sprite pixels and sizes, the
// per-slot texture names and the current texture pair, the blend factor, the viewport, text
// printing and picture loading. One small adapter so the 3D code names the 2D layer in one place.
#pragma once

#include <cstdint>

// Sizes of a sprite slot: texture-coordinate width and height, nominal width and height.
struct SpriteSizes {
  int32_t texWidth = -1, texHeight = -1, width = 0, height = 0;
};

// A sprite's pixels as the 2D layer holds them (RGB565, row pitch = width); null when empty.
struct SpritePixels {
  const uint16_t* pixels = nullptr;
  int32_t width = 0, height = 0;
};

class OpenGLRainbows;

// The renderer every call below reads from and writes to: start-up hands it over after creating
// it, the end sequence hands over null before deleting it. Without one the calls answer their
// empty results.
void attachRenderer(OpenGLRainbows* target);
// True when a renderer is attached.
bool rendererAvailable();
// The renderer's blend factor for the rasterizer's current colour.
float rendererAlphaFactor();
// The renderer's last requested viewport (x, y, width, height).
void rendererViewport(int32_t out[4]);
// Sets the renderer's viewport back to the whole display.
void resetRendererViewport();
// The configured display size.
int32_t rendererScreenWidth();
int32_t rendererScreenHeight();

// Sizes and pixels of sprite slot n; an empty result outside the slot table.
SpriteSizes spriteSizes(int32_t n);
SpritePixels spritePixels(int32_t n);
// The rasterizer texture name stored for sprite slot n (entry 0), and storing it (also in the
// sprite). Ignored / 0 outside the slot table.
uint32_t spriteTextureName(int32_t n);
void setSpriteTextureName(int32_t n, uint32_t name);
// The 3D layer's current texture pair kept by the renderer.
void currentTexturePair(int32_t& a, int32_t& b);
void setCurrentTexturePair(int32_t a, int32_t b);

// The current font number and printing with it into the BackBuffer at (x, y).
int32_t currentFontNumber();
void printTextAt(int32_t font, const char* text, int32_t x, int32_t y);

// Loads a picture file (BMP, then PNG) with colour key 0x8000FF into a temporary sprite and calls
// use(pixels) with it; false when it cannot be loaded.
bool withPictureFile(const char* path, void (*use)(const SpritePixels&, void*), void* context);

// The BackBuffer (RGB565, display width x height, row 0 at the top); null before the display starts.
uint16_t* backBufferPixels();
