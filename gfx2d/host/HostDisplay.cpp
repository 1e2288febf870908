// The display-device operations in software, for the desktop.
//
// The BackBuffer and FrontBuffer sit at their console physical addresses in the host's upper-memory
// mapping; sources given as physical addresses are resolved the same way. Presenting copies the
// BackBuffer to the FrontBuffer and hands that to the installed presenter.
#include <cstddef>

#include "device/UpperMemory.h"
#include "gfx2d/DisplayDevice.h"
#include "gfx2d/PixelSpans.h"
#include "gfx2d/RasterizerLink.h"
#include "gfx2d/Screen.h"
#include "gfx2d/host/Presenter.h"
#include "runtime/EngineAssert.h"

namespace {

Presenter* installedPresenter = nullptr;

// Rows of the BackBuffer: the screen's width is the pitch, as on the console (320 pixels, 640 bytes).
uint16_t* backRow(int32_t x, int32_t y) {
  return screen.backPixels + static_cast<ptrdiff_t>(y) * screen.screenWidth + x;
}

// The first pixel of a w x h source rectangle, or null when any of its rows would reach outside
// upper memory.
const uint16_t* sourceRectangle(uint32_t source, int32_t sx, int32_t sy, int32_t strideBytes, int32_t w, int32_t h) {
  if (strideBytes < 0 || sx < 0 || sy < 0) return nullptr;
  const uint64_t first = uint64_t{source} + uint64_t(sy) * uint32_t(strideBytes) + uint64_t(sx) * 2;
  const uint64_t last = first + uint64_t(h - 1) * uint32_t(strideBytes) + uint64_t(w) * 2 - 1;
  if (last > 0xFFFFFFFFu || fromPhysical(static_cast<uint32_t>(last)) == nullptr) return nullptr;
  return static_cast<const uint16_t*>(fromPhysical(static_cast<uint32_t>(first)));
}

// The rectangle lies inside the screen. Callers clip, so a rectangle outside it is a fault of ours;
// a release build still writes nothing rather than writing elsewhere. Without a display (before
// start-up) nothing is drawn.
bool insideScreen(int32_t x, int32_t y, int32_t w, int32_t h) {
  if (screen.backPixels == nullptr) return false;
  const bool inside = x >= 0 && y >= 0 && w > 0 && h > 0 && x <= screen.screenWidth - w && y <= screen.screenHeight - h;
  ENGINE_ASSERT(inside, "the display device is given rectangles clipped to the screen");
  return inside;
}

// The source rectangle of a blit. Sources are sprites and pictures in upper memory, so one that
// reaches outside it is a fault of ours; a release build copies nothing.
const uint16_t* blitSource(uint32_t source, int32_t sx, int32_t sy, int32_t strideBytes, int32_t w, int32_t h) {
  const uint16_t* s = sourceRectangle(source, sx, sy, strideBytes, w, h);
  ENGINE_ASSERT(s != nullptr, "a blit reads its source rectangle from upper memory");
  return s;
}

}  // namespace

void setPresenter(Presenter* presenter) { installedPresenter = presenter; }
Presenter* currentPresenter() { return installedPresenter; }

bool startDisplay(int32_t width, int32_t height) {
  // The frame buffers have fixed places of 320 x 240 pixels in upper memory.
  if (!setScreenGeometry(width, height)) return false;
  initUpperMemory();
  screen.frontPixels = static_cast<uint16_t*>(fromPhysical(kFrontBufferPhysical));
  screen.backPixels = static_cast<uint16_t*>(fromPhysical(kBackBufferPhysical));
  if (installedPresenter != nullptr && !installedPresenter->open(width, height)) {
    screen.backPixels = nullptr;
    screen.frontPixels = nullptr;
    return false;
  }
  clearBackBuffer();
  showBackBuffer();
  if (rasterizerLink.attachFrameBuffer != nullptr) rasterizerLink.attachFrameBuffer(width, height, screen.backPixels);
  return true;
}

void showBackBuffer() {
  if (screen.backPixels != nullptr) {
    syncBackBufferFor2D();
    copySpan(screen.frontPixels, screen.backPixels, screen.pixelCount);
    if (installedPresenter != nullptr)
      installedPresenter->show(screen.frontPixels, screen.screenWidth, screen.screenHeight);
  }
  setBlendValue(0);
}

void clearBackBuffer() {
  if (screen.backPixels == nullptr) return;
  syncBackBufferFor2D();
  fillSpan(screen.backPixels, screen.pixelCount, 0);
}

void blitCopy(uint32_t source, int32_t sx, int32_t sy, int32_t strideBytes, int32_t dx, int32_t dy, int32_t w,
              int32_t h) {
  if (!insideScreen(dx, dy, w, h)) return;
  const uint16_t* s = blitSource(source, sx, sy, strideBytes, w, h);
  if (s == nullptr) return;
  syncBackBufferFor2D();
  uint16_t* d = backRow(dx, dy);
  copyRectangle(d, screen.screenWidth, s, strideBytes / 2, w, h);
}

void blitKeyedCopy(uint32_t source, int32_t sx, int32_t sy, int32_t strideBytes, int32_t dx, int32_t dy, int32_t w,
                   int32_t h, uint16_t key) {
  if (!insideScreen(dx, dy, w, h)) return;
  const uint16_t* s = blitSource(source, sx, sy, strideBytes, w, h);
  if (s == nullptr) return;
  syncBackBufferFor2D();
  uint16_t* d = backRow(dx, dy);
  const ptrdiff_t sourcePitch = strideBytes / 2;
  for (int32_t row = 0; row < h; ++row, s += sourcePitch, d += screen.screenWidth) copySpanKeyed(d, s, w, key);
}

void blitFill(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour) {
  if (!insideScreen(x, y, w, h)) return;
  syncBackBufferFor2D();
  if (x == 0 && w == screen.screenWidth) {
    fillSpan(backRow(0, y), w * h, colour);
    return;
  }
  fillRectangle(backRow(x, y), screen.screenWidth, w, h, colour);
}
