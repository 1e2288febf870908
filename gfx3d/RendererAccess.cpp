// The adapter to the 2D renderer (OpenGLRainbows, the Screen and the fonts).
#include "gfx3d/RendererAccess.h"

#include "gfx2d/BitmapFont.h"
#include "gfx2d/ImageLoader.h"
#include "gfx2d/OpenGLRainbows.h"
#include "gfx2d/Screen.h"
#include "gfx2d/Sprite.h"

namespace {

// The renderer handed over by start-up; null before it and after the end sequence.
OpenGLRainbows* attachedRenderer = nullptr;

// The 3D layer's current texture pair (A, B); -1 for none.
int32_t pairA = -1, pairB = -1;

// Every sprite accessor goes through this check: without a renderer, or for a number outside 0 ...
// kSpriteSlotCount - 1, they give zero sizes, null pixels or texture name 0.
bool inSlotTable(int32_t n) { return attachedRenderer != nullptr && n >= 0 && n < kSpriteSlotCount; }

}  // namespace

void attachRenderer(OpenGLRainbows* target) { attachedRenderer = target; }

bool rendererAvailable() { return attachedRenderer != nullptr; }

// Without a renderer the factor is 1, so 3D drawing keeps its full colour.
float rendererAlphaFactor() { return attachedRenderer != nullptr ? attachedRenderer->alphaFactor : 1.0f; }

void rendererViewport(int32_t out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = attachedRenderer != nullptr ? attachedRenderer->viewport[i] : 0;
}

void resetRendererViewport() {
  if (attachedRenderer != nullptr)
    attachedRenderer->setViewport(0, 0, attachedRenderer->screenWidth, attachedRenderer->screenHeight);
}

// Without a renderer, the width and height come from the Screen instead.
int32_t rendererScreenWidth() {
  return attachedRenderer != nullptr ? attachedRenderer->screenWidth : screen.screenWidth;
}
int32_t rendererScreenHeight() {
  return attachedRenderer != nullptr ? attachedRenderer->screenHeight : screen.screenHeight;
}

SpriteSizes spriteSizes(int32_t n) {
  if (!inSlotTable(n)) return {};
  return {attachedRenderer->slotSizes[0][n], attachedRenderer->slotSizes[1][n], attachedRenderer->slotSizes[2][n],
          attachedRenderer->slotSizes[3][n]};
}

SpritePixels spritePixels(int32_t n) {
  if (!inSlotTable(n)) return {};
  const Sprite& sprite = attachedRenderer->sprites[n];
  return {sprite.pixels, sprite.width, sprite.height};
}

uint32_t spriteTextureName(int32_t n) { return inSlotTable(n) ? attachedRenderer->textureNames[n][0] : 0; }

// The name is written both to the renderer's table and to the sprite, so the two agree.
void setSpriteTextureName(int32_t n, uint32_t name) {
  if (!inSlotTable(n)) return;
  attachedRenderer->textureNames[n][0] = name;
  attachedRenderer->sprites[n].textureName = name;
}

// The pair is kept here and does not depend on a renderer; -1 means no texture.
void currentTexturePair(int32_t& a, int32_t& b) {
  a = pairA;
  b = pairB;
}

void setCurrentTexturePair(int32_t a, int32_t b) {
  pairA = a;
  pairB = b;
}

int32_t currentFontNumber() { return currentFont; }

void printTextAt(int32_t font, const char* text, int32_t x, int32_t y) {
  if (attachedRenderer != nullptr) printText(attachedRenderer->drawing, attachedRenderer->font(font), text, x, y);
}

// The picture is converted into a temporary sprite that is released right after use returns, so
// use must not keep the pixel pointer. The result is false when loading fails, the image is empty
// or conversion gives no pixels, and use is called only when it is true.
bool withPictureFile(const char* path, void (*use)(const SpritePixels&, void*), void* context) {
  RgbaImage image;
  if (!loadPicture(image, path, kSpriteKeyNumber)) return false;
  if (image.width == 0 || image.height == 0) return false;
  Sprite sprite;
  initSprite(sprite);
  convertImage(sprite, image);
  const bool converted = sprite.pixels != nullptr;
  if (converted) use(SpritePixels{sprite.pixels, sprite.width, sprite.height}, context);
  releaseSprite(sprite);
  return converted;
}

uint16_t* backBufferPixels() { return screen.backPixels; }
