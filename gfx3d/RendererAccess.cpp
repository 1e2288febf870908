// The adapter to the 2D renderer. Until a renderer exists (tools, tests without a display) it
// answers as an empty renderer would: no sprites, full-screen viewport of the GL frame buffer.
#include "gfx3d/RendererAccess.h"

namespace {

int32_t pairA = -1, pairB = -1;

}  // namespace

bool rendererAvailable() { return false; }
float rendererAlphaFactor() { return 1.0f; }
void rendererViewport(int32_t out[4]) {
  out[0] = 0;
  out[1] = 0;
  out[2] = rendererScreenWidth();
  out[3] = rendererScreenHeight();
}
void resetRendererViewport() {}
int32_t rendererScreenWidth() { return 320; }
int32_t rendererScreenHeight() { return 240; }
SpriteSizes spriteSizes(int32_t) { return {}; }
SpritePixels spritePixels(int32_t) { return {}; }
uint32_t spriteTextureName(int32_t) { return 0; }
void setSpriteTextureName(int32_t, uint32_t) {}
void currentTexturePair(int32_t& a, int32_t& b) {
  a = pairA;
  b = pairB;
}
void setCurrentTexturePair(int32_t a, int32_t b) {
  pairA = a;
  pairB = b;
}
int32_t currentFontNumber() { return 0; }
void printTextAt(int32_t, const char*, int32_t, int32_t) {}
bool withPictureFile(const char*, void (*)(const SpritePixels&, void*), void*) { return false; }
uint16_t* backBufferPixels() { return nullptr; }
