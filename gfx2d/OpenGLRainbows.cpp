// The renderer object: slots, display start, present and pacing, viewport. See OpenGLRainbows.h.
#include "gfx2d/OpenGLRainbows.h"

#include <algorithm>

#include "device/UpperMemory.h"
#include "gfx2d/DisplayDevice.h"
#include "gfx2d/ImageLoader.h"
#include "gfx2d/RasterizerLink.h"
#include "gfx2d/Screen.h"
#include "gfx2d/SpriteDrawing.h"
#include "runtime/Clock.h"

// Function pointers into the 3D rasterizer; each call site tests its pointer for null before
// calling.
RasterizerLink rasterizerLink;

// Every slot table starts blank: empty sprites and fonts, no texture names, sizes -1, -1, 0, 0.
OpenGLRainbows::OpenGLRainbows() : OpenGLRainbows(screen) {}

OpenGLRainbows::OpenGLRainbows(Screen& drawingTarget) : target(drawingTarget) {
  for (Sprite& slot : screenSlots) initSprite(slot);
}

// GL texture names are deleted only once the display has started (glReady). Each pair whose names
// are both zero is skipped.
OpenGLRainbows::~OpenGLRainbows() {
  // Only slots on pages made so far can hold anything to free.
  if (glReady && rasterizerLink.deleteTextures != nullptr) {
    textureNames.forEachMade([](int32_t, std::array<uint32_t, 2>& names) {
      if (names[0] != 0 || names[1] != 0) rasterizerLink.deleteTextures(2, names.data());
    });
  }
  sprites.forEachMade([](int32_t, Sprite& s) { releaseSprite(s); });
  for (Sprite& slot : screenSlots) releaseSprite(slot);
  fonts.forEachMade([](int32_t, BitmapFont& f) { releaseFont(f); });
}

Number OpenGLRainbows::now() { return readClockMillis(); }

// The window handle is not used. When startDisplay fails, glReady stays 0, so later texture
// deletions are skipped.
bool OpenGLRainbows::initDisplay(void*, int32_t width, int32_t height, int32_t option1, int32_t fps, int32_t option2) {
  limitFrameRate(fps);
  screenWidth = width;
  screenHeight = height;
  optionWord1 = option1;
  optionWord2 = option2;
  displayFlag = 0;
  if (!startDisplay(target, width, height)) return false;
  pacer.start();
  if (rasterizerLink.probeExtensions != nullptr) rasterizerLink.probeExtensions();
  viewport[0] = viewport[1] = 0;
  viewport[2] = width;
  viewport[3] = height;
  target.clipX = 0;
  target.clipY = 0;
  // The clip is the requested size capped to the size startDisplay gave the target.
  target.clipWidth = std::min(width, target.screenWidth);
  target.clipHeight = std::min(height, target.screenHeight);
  glReady = 1;
  return true;
}

void OpenGLRainbows::limitFrameRate(int32_t fps) { pacer.limitFrameRate(fps); }

Number OpenGLRainbows::presentFrame() {
  showBackBuffer(target);
  const Sprite& background = screenSlots[kBackgroundSlot];
  // Restoring from the background slot: the stride is width * 2 bytes because pixels are 16-bit.
  // Only the overlap is copied: a 640 x 480 background on a 320 x 240 screen copies its top-left
  // 320 x 240.
  if (background.height != 0 && background.pixels != nullptr) {
    blitCopy(target, toPhysical(background.pixels), 0, 0, background.width * 2, 0, 0,
             std::min(background.width, target.screenWidth), std::min(background.height, target.screenHeight));
  } else {
    clearBackBuffer(target);
  }
  return pacer.waitForFrame();
}

void OpenGLRainbows::setViewport(int32_t x, int32_t y, int32_t w, int32_t h) {
  if (w <= 0 || h <= 0) {
    w = target.screenWidth;
    h = target.screenHeight;
  }
  viewport[0] = x;
  viewport[1] = y;
  viewport[2] = w;
  viewport[3] = h;
  // The viewport keeps the raw values while the clip starts at no less than 0. Example: screen
  // width 320, x 300, width 100 gives clipWidth 20.
  target.clipX = std::max(x, 0);
  target.clipY = std::max(y, 0);
  // 64-bit sums: a viewport near the int32 limits must not wrap into a small width.
  int64_t cw = w, ch = h;
  if (target.clipX + cw > target.screenWidth) cw = target.screenWidth - target.clipX;
  if (target.clipY + ch > target.screenHeight) ch = target.screenHeight - target.clipY;
  target.clipWidth = static_cast<int32_t>(cw);
  target.clipHeight = static_cast<int32_t>(ch);
}

// The 64-bit argument is range-checked before any narrowing, so a large value from toSlot cannot
// wrap into a valid slot.
Sprite* OpenGLRainbows::sprite(int64_t n) { return n >= 0 && n < kSpriteSlotCount ? &sprites[n] : nullptr; }

Sprite* OpenGLRainbows::screenSlot(int64_t n) { return n >= 0 && n < kScreenSlotCount ? &screenSlots[n] : nullptr; }

// Out-of-range font numbers are clamped rather than refused: -5 gives font 0 and 99 gives font 15.
BitmapFont& OpenGLRainbows::font(int64_t n) { return fonts[std::clamp<int64_t>(n, 0, kFontSlotCount - 1)]; }

// Only tables whose page for slot n is already made are touched. The blank values -1, -1, 0, 0
// match the defaults the four tables are constructed with.
void OpenGLRainbows::resetSlotTables(int32_t n) {
  const int32_t blank[4] = {-1, -1, 0, 0};
  for (int table = 0; table < 4; ++table) {
    if (int32_t* size = slotSizes[table].findMade(n)) *size = blank[table];
  }
}

// Order: delete the slot's GL textures, zero their names, reset its sizes, then release the sprite
// pixels.
void OpenGLRainbows::releaseSlot(int64_t n) {
  if (n < 0 || n >= kSpriteSlotCount) return;
  const int32_t slot = static_cast<int32_t>(n);
  // A slot whose pages were never made is blank already: nothing to delete or reset. (GL skips
  // zero texture names, so blank names need no call either.)
  if (std::array<uint32_t, 2>* names = textureNames.findMade(slot)) {
    if (glReady && rasterizerLink.deleteTextures != nullptr && ((*names)[0] != 0 || (*names)[1] != 0))
      rasterizerLink.deleteTextures(2, names->data());
    (*names)[0] = (*names)[1] = 0;
  }
  resetSlotTables(slot);
  if (Sprite* s = sprites.findMade(slot)) releaseSprite(*s);
}

// The file is rewound so decoding starts at its first byte. Success requires a non-empty picture
// and a sprite that convertImage actually filled with pixels.
bool OpenGLRainbows::decodeInto(Sprite& sprite, const ResolvedFile& file, int32_t key) {
  RgbaImage image;
  if (!file.rewind() || !decodePicture(image, file.file(), file.path().c_str(), key)) return false;
  if (image.width == 0 || image.height == 0) return false;
  convertImage(sprite, image);
  return sprite.pixels != nullptr;
}

bool OpenGLRainbows::loadSlot(int64_t n, const ResolvedFile& file, int32_t key) {
  if (n < 0 || n >= kSpriteSlotCount) return false;
  // Emptying the slot first means any failure below leaves it empty rather than holding the old
  // picture.
  releaseSlot(n);
  Sprite& sprite = sprites[n];
  if (!decodeInto(sprite, file, key)) return false;
  // Sizes are set only on success, so a failed load leaves the blank sizes from releaseSlot.
  setSlotSizes(n, sprite.width, sprite.height);
  return true;
}

bool OpenGLRainbows::loadSlot(int64_t n, const char* path, int32_t key) {
  return loadSlot(n, ResolvedFile(openFileAnyCase(path, "rb"), path, false), key);
}

void OpenGLRainbows::setSlotSizes(int64_t n, int32_t width, int32_t height) {
  if (n < 0 || n >= kSpriteSlotCount) return;
  // Tables 0 and 2 receive the width, tables 1 and 3 the height.
  slotSizes[0][n] = slotSizes[2][n] = width;
  slotSizes[1][n] = slotSizes[3][n] = height;
}

void OpenGLRainbows::drawScreenSlot(int32_t n) {
  if (Sprite* slot = screenSlot(n)) drawing.blitSprite(*slot, 0, 0);
}

void OpenGLRainbows::grabScreenSlot(int32_t n) {
  if (Sprite* slot = screenSlot(n)) grabRect(target, *slot, 0, 0, target.screenWidth, target.screenHeight);
}

void OpenGLRainbows::releaseScreenSlot(int32_t n) {
  if (Sprite* slot = screenSlot(n)) releaseSprite(*slot);
}

// The screen slot is released before decoding, so a failed load leaves it empty. Loading uses no
// colour key (-1) and does not touch the slot size tables.
bool OpenGLRainbows::loadScreenSlot(int32_t n, const ResolvedFile& file) {
  Sprite* slot = screenSlot(n);
  if (slot == nullptr) return false;
  releaseSprite(*slot);
  return decodeInto(*slot, file, -1);
}

bool OpenGLRainbows::loadScreenSlot(int32_t n, const char* path) {
  return loadScreenSlot(n, ResolvedFile(openFileAnyCase(path, "rb"), path, false));
}
