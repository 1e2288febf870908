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

// The first pixel of a w x h source rectangle, or null when any of its rows would reach outside
// upper memory. Sources are sprites and pictures in upper memory, so one that reaches outside it is
// a fault of ours (an assertion in checked builds); a release build copies nothing.
const uint16_t* blitSource(uint32_t source, int32_t sx, int32_t sy, int32_t strideBytes, int32_t w, int32_t h) {
  const uint16_t* s = nullptr;
  if (strideBytes >= 0 && sx >= 0 && sy >= 0) {
    const uint64_t first = uint64_t{source} + uint64_t(sy) * uint32_t(strideBytes) + uint64_t(sx) * 2;
    const uint64_t last = first + uint64_t(h - 1) * uint32_t(strideBytes) + uint64_t(w) * 2 - 1;
    if (last <= 0xFFFFFFFFu && fromPhysical(static_cast<uint32_t>(last)) != nullptr)
      s = static_cast<const uint16_t*>(fromPhysical(static_cast<uint32_t>(first)));
  }
  ENGINE_ASSERT(s != nullptr, "a blit reads its source rectangle from upper memory");
  return s;
}

// The destination rectangle: the caller has clipped it to the target's display area, which lies in the
// target's pixels.
void assertClipped(const Screen& target, int32_t x, int32_t y, int32_t w, int32_t h) {
  ENGINE_ASSERT(w > 0 && h > 0 && target.holds(x, y, w, h),
                "the display device is given rectangles clipped to the display");
}

}  // namespace

void setPresenter(Presenter* presenter) { installedPresenter = presenter; }
Presenter* currentPresenter() { return installedPresenter; }

bool startDisplay(Screen& target, int32_t width, int32_t height) {
  // The frame buffers have fixed places of 320 x 240 pixels in upper memory.
  if (!setScreenGeometry(target, width, height)) return false;
  initUpperMemory();
  target.frontPixels = static_cast<uint16_t*>(fromPhysical(kFrontBufferPhysical));
  target.backPixels = static_cast<uint16_t*>(fromPhysical(kBackBufferPhysical));
  if (installedPresenter != nullptr && !installedPresenter->open(width, height)) {
    target.backPixels = nullptr;
    target.frontPixels = nullptr;
    return false;
  }
  clearBackBuffer(target);
  showBackBuffer(target);
  if (rasterizerLink.attachFrameBuffer != nullptr) rasterizerLink.attachFrameBuffer(width, height, target.backPixels);
  return true;
}

void showBackBuffer(Screen& target) {
  if (target.backPixels != nullptr && target.frontPixels != nullptr) {
    if (target.pitch == target.screenWidth)
      copySpan(target.frontPixels, target.backPixels, target.pixelCount);
    else
      copyRectangle(target.frontPixels, target.screenWidth, target.backPixels, target.pitch, target.screenWidth,
                    target.screenHeight);
    if (installedPresenter != nullptr)
      installedPresenter->show(target.frontPixels, target.screenWidth, target.screenHeight);
  }
  setBlendValue(target, 0);
}

void clearBackBuffer(Screen& target) {
  if (target.backPixels == nullptr) return;
  if (target.pitch == target.screenWidth)
    fillSpan(target.backPixels, target.pixelCount, 0);
  else
    fillRectangle(target.backPixels, target.pitch, target.screenWidth, target.screenHeight, 0);
}

void blitCopy(Screen& target, uint32_t source, int32_t sx, int32_t sy, int32_t strideBytes, int32_t dx, int32_t dy,
              int32_t w, int32_t h) {
  if (target.backPixels == nullptr) return;
  assertClipped(target, dx, dy, w, h);
  const uint16_t* s = blitSource(source, sx, sy, strideBytes, w, h);
  if (s == nullptr) return;
  copyRectangle(target.pixelAt(dx, dy), target.pitch, s, strideBytes / 2, w, h);
}

void blitKeyedCopy(Screen& target, uint32_t source, int32_t sx, int32_t sy, int32_t strideBytes, int32_t dx, int32_t dy,
                   int32_t w, int32_t h, uint16_t key) {
  if (target.backPixels == nullptr) return;
  assertClipped(target, dx, dy, w, h);
  const uint16_t* s = blitSource(source, sx, sy, strideBytes, w, h);
  if (s == nullptr) return;
  uint16_t* d = target.pixelAt(dx, dy);
  const ptrdiff_t sourcePitch = strideBytes / 2;
  for (int32_t row = 0; row < h; ++row, s += sourcePitch, d += target.pitch) copySpanKeyed(d, s, w, key);
}

void blitBlendedCopy(Screen& target, uint32_t source, int32_t sx, int32_t sy, int32_t strideBytes, int32_t dx,
                     int32_t dy, int32_t w, int32_t h, uint16_t key) {
  if (target.backPixels == nullptr) return;
  assertClipped(target, dx, dy, w, h);
  const uint16_t* s = blitSource(source, sx, sy, strideBytes, w, h);
  if (s == nullptr) return;
  blendRectangleKeyed(target.pixelAt(dx, dy), target.pitch, s, strideBytes / 2, w, h, target.blendValue, key);
}

void blitFill(Screen& target, int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour) {
  if (target.backPixels == nullptr) return;
  assertClipped(target, x, y, w, h);
  if (x == 0 && w == target.pitch) {
    fillSpan(target.pixelAt(0, y), w * h, colour);
    return;
  }
  fillRectangle(target.pixelAt(x, y), target.pitch, w, h, colour);
}
