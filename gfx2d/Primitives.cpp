// Pixels, lines, rectangles, read-back and BMP writing. See Primitives.h.
#include "gfx2d/Primitives.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "files/FileReplacement.h"
#include "gfx2d/BmpWriter.h"
#include "gfx2d/DisplayDevice.h"
#include "gfx2d/PixelSpans.h"
#include "gfx2d/Screen.h"
#include "runtime/EngineAssert.h"

void plotPixel(Screen& target, int32_t x, int32_t y, uint16_t colour) {
  const int64_t sx = int64_t{x} + target.clipX, sy = int64_t{y} + target.clipY;
  if (!target.holds(sx, sy, 1, 1)) return;
  target.store(target.pixelAt(sx, sy), colour);
}

namespace {

// One Bresenham walk along the major axis (a), the minor axis (b) following. Steps before the line
// can reach the display along its major axis are skipped in one go (closed form of the error term),
// and the walk stops once it has passed the display, so a line from far outside costs no more than
// one across the display. Every point goes through plotPixel, in the original order.
void walkLine(Screen& target, int64_t a, int64_t b, int64_t da, int64_t db, int64_t stepA, int64_t stepB,
              int64_t originA, int64_t extentA, bool aIsX, uint16_t colour) {
  int64_t e = 2 * db - da;
  int64_t first = 0;
  // Steps until the major coordinate (plus its clip origin) enters 0 ... extentA - 1.
  if (stepA > 0 && a + originA < 0) first = -(a + originA);
  if (stepA < 0 && a + originA >= extentA) first = a + originA - (extentA - 1);
  if (first > da) return;
  if (first > 0) {
    // Minor steps taken so far: floor((2 db k - da - 1) / (2 da)) + 1 for k steps. With
    // db k = qm da + rm it is qm + 1, less one when 2 rm < da + 1; no intermediate needs more than
    // 64 bits, so 32-bit targets (no 128-bit integers) compute the same.
    const uint64_t product = static_cast<uint64_t>(db) * static_cast<uint64_t>(first);
    const int64_t qm = static_cast<int64_t>(product / static_cast<uint64_t>(da));
    const int64_t rm = static_cast<int64_t>(product % static_cast<uint64_t>(da));
    const int64_t adjust = 2 * rm - da - 1 < 0 ? -1 : 0;
    const int64_t minorSteps = qm + adjust + 1;
    a += stepA * first;
    b += stepB * minorSteps;
    e = 2 * (rm + db - da * (adjust + 1)) - da;
  }
  for (int64_t n = first; n <= da; ++n) {
    const int64_t x = aIsX ? a : b, y = aIsX ? b : a;
    const int64_t sx = x + target.clipX, sy = y + target.clipY;
    if (sx >= 0 && sx < target.screenWidth && sy >= 0 && sy < target.screenHeight)
      plotPixel(target, static_cast<int32_t>(x), static_cast<int32_t>(y), colour);
    a += stepA;
    if (e >= 1) {
      b += stepB;
      e += 2 * db - 2 * da;
    } else {
      e += 2 * db;
    }
    if (stepA > 0 ? a + originA >= extentA : a + originA < 0) break;
  }
}

}  // namespace

void drawLine(Screen& target, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour) {
  // 64-bit: the differences of two int32 coordinates do not fit in 32 bits.
  const int64_t dx = std::llabs(int64_t{x2} - x1), dy = std::llabs(int64_t{y2} - y1);
  if (dx == 0 && dy == 0) {
    plotPixel(target, x1, y1, colour);
    return;
  }
  const int64_t stepX = x2 > x1 ? 1 : x2 < x1 ? -1 : 0;
  const int64_t stepY = y2 > y1 ? 1 : y2 < y1 ? -1 : 0;
  if (dy < dx)
    walkLine(target, x1, y1, dx, dy, stepX, stepY, target.clipX, target.screenWidth, true, colour);
  else
    walkLine(target, y1, x1, dy, dx, stepY, stepX, target.clipY, target.screenHeight, false, colour);
}

void fillRect(Screen& target, int32_t x32, int32_t y32, int32_t w32, int32_t h32, uint16_t colour) {
  int64_t x = x32, y = y32, w = w32, h = h32;
  if (w < 0) {
    x += w;
    w = -w;
  }
  if (h < 0) {
    y += h;
    h = -h;
  }
  if (x < 0) {
    w += x;
    x = 0;
  }
  if (y < 0) {
    h += y;
    y = 0;
  }
  if (x + w > target.screenWidth) w = target.screenWidth - x;
  if (y + h > target.screenHeight) h = target.screenHeight - y;
  if (target.screenWidth == 0 || target.screenHeight == 0 || w <= 0 || h <= 0 || target.backPixels == nullptr) return;
  if (target.blendValue == 0) {
    blitFill(target, static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(w), static_cast<int32_t>(h),
             colour);
    return;
  }
  // Blended: moved by the clip origin, then clipped to the display again.
  int64_t left = x + target.clipX, top = y + target.clipY;
  int64_t right = std::min<int64_t>(left + w, target.screenWidth);
  int64_t bottom = std::min<int64_t>(top + h, target.screenHeight);
  left = std::max<int64_t>(left, 0);
  top = std::max<int64_t>(top, 0);
  if (right <= left || bottom <= top) return;
  ENGINE_ASSERT(target.holds(left, top, right - left, bottom - top), "a blended fill is clipped to the display");
  for (int64_t row = top; row < bottom; ++row)
    blendFillSpan(target.pixelAt(left, row), static_cast<int32_t>(right - left), target.blendValue, colour);
}

uint32_t readPixel(const Screen& target, int32_t x, int32_t y) {
  const int64_t sx = int64_t{x} + target.clipX, sy = int64_t{y} + target.clipY;
  if (!target.holds(sx, sy, 1, 1)) return 0;
  return fromRgb565(*target.pixelAt(sx, sy));
}
std::vector<uint8_t> encodeBmpPixels(const uint16_t* pixels, int32_t w, int32_t h) {
  return encodeBmp24(w, h, [pixels, w](int32_t y, uint8_t* bgr) {
    if (pixels == nullptr) return;  // rows stay black
    const uint16_t* row = pixels + static_cast<size_t>(y) * w;
    for (int32_t x = 0; x < w; ++x, bgr += 3) {
      // 8 bits a channel with the low bits 0.
      const uint16_t p = row[x];
      bgr[0] = static_cast<uint8_t>((p & 0x1F) << 3);
      bgr[1] = static_cast<uint8_t>(((p >> 5) & 0x3F) << 2);
      bgr[2] = static_cast<uint8_t>((p >> 11) << 3);
    }
  });
}

bool writeBmpPixels(FILE* file, const uint16_t* pixels, int32_t w, int32_t h) {
  const std::vector<uint8_t> bytes = encodeBmpPixels(pixels, w, h);
  return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

bool writeBmp(const Sprite& sprite, const char* path) {
  // Whole or not at all: a failed write leaves the old file as it was and answers false.
  FileReplacement out;
  if (!out.begin(path)) return false;
  writeBmpPixels(out.stream(), sprite.pixels, std::max(sprite.width, 0), std::max(sprite.height, 0));
  return out.commit();
}
