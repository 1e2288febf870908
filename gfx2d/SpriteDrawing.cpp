// Sprite placement, stretching, rotation and collision. See SpriteDrawing.h.
//
// Sums of positions and sizes are taken in 64 bits: positions come from the game as any int32, and
// a wrapped sum must never turn a sprite outside the display into a write inside it. Each draw clips once
// to the clip rectangle; the clipped rectangle then lies on the display (a non-empty clip rectangle
// always does), which is asserted before any pixel is written.
#include "gfx2d/SpriteDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "device/UpperMemory.h"
#include "gfx2d/DisplayDevice.h"
#include "gfx2d/PixelSpans.h"
#include "gfx2d/Screen.h"
#include "runtime/EngineAssert.h"
#include "runtime/Number.h"

namespace {

using Segment = SpriteDrawing::Segment;

// How a stretched or rotated sprite's pixels reach the frame.
enum class Store { kBlend, kKeyed, kPlain };

template <Store kStore>
void storeSpan(uint16_t* d, const uint16_t* s, int32_t count, int32_t blend, uint16_t key) {
  if constexpr (kStore == Store::kPlain) {
    copyShortSpan(d, s, count);
  } else if constexpr (kStore == Store::kKeyed) {
    copySpanKeyed(d, s, count, key);
  } else {
    blendSpanKeyed(d, s, count, blend, key);
  }
}

// One stretch's rows, with everything the row loop needs read out of the shared state first.
struct StretchRows {
  const uint16_t* pixels;
  int64_t width;
  int64_t height;
  int64_t stepY;
  int64_t firstRow;  // the visible destination rows, relative to the top: firstRow ... endRow - 1
  int64_t endRow;
  uint16_t* destination;  // the first visible pixel of the first visible row
  int64_t pitch;
  int32_t count;           // visible pixels per row
  const int32_t* columns;  // source column of each visible pixel
  const Segment* runs;     // runs of consecutive source columns, or null to sample pixel by pixel
  const Segment* runsEnd;
  uint16_t* gathered;  // scratch row of count pixels
  int32_t blend;
  uint16_t key;
};

template <Store kStore>
void storeStretchedRows(const StretchRows& job) {
  uint16_t* d = job.destination;
  int64_t lastSourceRow = -1;
  for (int64_t i = job.firstRow; i < job.endRow; ++i, d += job.pitch) {
    const int64_t sourceRow = (job.stepY * (i * job.height)) >> 16;
    if (kStore == Store::kPlain && job.runs == nullptr && sourceRow == lastSourceRow) {
      // An opaque row sampled pixel by pixel again is the row above. (Rows stored by runs are
      // stored again: reading back a row just written at another alignment stalls on the stores.)
      storeSpan<Store::kPlain>(d, d - job.pitch, job.count, job.blend, job.key);
      continue;
    }
    const uint16_t* s = job.pixels + sourceRow * job.width;
    if (job.runs != nullptr) {
      for (const Segment* run = job.runs; run != job.runsEnd; ++run)
        storeSpan<kStore>(d + run->destination, s + run->source, run->length, job.blend, job.key);
    } else if constexpr (kStore == Store::kPlain) {
      for (int32_t j = 0; j < job.count; ++j) d[j] = s[job.columns[j]];
    } else {
      if (sourceRow != lastSourceRow)
        for (int32_t j = 0; j < job.count; ++j) job.gathered[j] = s[job.columns[j]];
      storeSpan<kStore>(d, job.gathered, job.count, job.blend, job.key);
    }
    lastSourceRow = sourceRow;
  }
}

// The destination rectangle, clipped to the clip rectangle, lies on the display: a clip rectangle
// that is not empty always does (setViewport keeps it there), so a rectangle off the display is a fault
// of ours and a release build draws nothing rather than writing elsewhere. Without pixels (before the
// display has started) nothing is drawn.
bool clippedOnScreen(const Screen& target, int64_t x, int64_t y, int64_t w, int64_t h) {
  if (target.backPixels == nullptr) return false;
  const bool inside = target.holds(x, y, w, h);
  ENGINE_ASSERT(inside, "the clip rectangle lies on the display");
  return inside;
}

// Reduces an angle in degrees to -180 ... 180 the way the rotation has always done it (whole turns
// subtracted one at a time), with a remainder for angles so large that stepping would never end.
float reduceAngle(float angle) {
  if (!std::isfinite(angle)) return 0.0f;
  if (std::fabs(angle) > 368640.0f) angle = std::fmod(angle, 360.0f);
  while (angle > 360.0f) angle -= 360.0f;
  while (angle < 0.0f) angle += 360.0f;
  if (angle > 180.0f) angle = 180.0f - angle;
  return angle;
}

int32_t fastSineOfDegrees(float degrees) { return fastSine(reduceAngle(degrees) / 57.296f); }

}  // namespace

int32_t fastSine(float r) {
  float y = 1.2732446f * r - 0.40528795f * r * std::fabs(r);
  y = y + 0.225f * (y * std::fabs(y) - y);
  return toInt32(y * 65536.0f);
}

void SpriteDrawing::blitSprite(const Sprite& sprite, int32_t x, int32_t y) {
  if (sprite.pixels == nullptr) return;
  const Screen& t = target;
  const int64_t w = sprite.width, h = sprite.height;
  if (x + w <= 0 || x >= t.clipWidth || y + h <= 0 || y >= t.clipHeight) return;
  const int64_t sx = std::max<int64_t>(0, -int64_t{x});
  const int64_t sy = std::max<int64_t>(0, -int64_t{y});
  const int64_t ex = x + w > t.clipWidth ? t.clipWidth - int64_t{x} : w;
  const int64_t ey = y + h > t.clipHeight ? t.clipHeight - int64_t{y} : h;
  const int64_t vw = ex - sx, vh = ey - sy;
  if (vw <= 0 || vh <= 0) return;
  const int64_t dx = x + sx + t.clipX, dy = y + sy + t.clipY;
  if (!clippedOnScreen(t, dx, dy, vw, vh)) return;

  // One display-device operation per kind of sprite.
  const uint32_t source = toPhysical(sprite.pixels);
  const int32_t stride = sprite.width * 2;
  const auto sourceX = static_cast<int32_t>(sx), sourceY = static_cast<int32_t>(sy);
  const auto toX = static_cast<int32_t>(dx), toY = static_cast<int32_t>(dy);
  const auto width = static_cast<int32_t>(vw), height = static_cast<int32_t>(vh);
  if (t.blendValue != 0)
    blitBlendedCopy(target, source, sourceX, sourceY, stride, toX, toY, width, height, sprite.keyColour);
  else if (sprite.hasTransparency)
    blitKeyedCopy(target, source, sourceX, sourceY, stride, toX, toY, width, height, sprite.keyColour);
  else
    blitCopy(target, source, sourceX, sourceY, stride, toX, toY, width, height);
}

void SpriteDrawing::stretchSprite(const Sprite& sprite, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const Screen& t = target;
  const int64_t left = std::min(x1, x2), right = std::max(x1, x2);
  const int64_t top = std::min(y1, y2), bottom = std::max(y1, y2);
  if (sprite.pixels == nullptr || right < 0 || left >= t.clipWidth || bottom < 0 || top >= t.clipHeight ||
      right == left || bottom == top)
    return;
  const int64_t dw = right - left, dh = bottom - top;
  const int64_t stepX = 65536 / dw, stepY = 65536 / dh;
  const int64_t cx0 = std::max<int64_t>(0, -left), cx1 = std::min<int64_t>(t.clipWidth, right) - left;
  const int64_t cy0 = std::max<int64_t>(0, -top), cy1 = std::min<int64_t>(t.clipHeight, bottom) - top;
  const int64_t vw = cx1 - cx0;
  if (vw <= 0 || cy1 <= cy0) return;
  const int64_t dx = left + cx0 + t.clipX, dy = top + cy0 + t.clipY;
  if (!clippedOnScreen(t, dx, dy, vw, cy1 - cy0)) return;

  const int64_t w = sprite.width, h = sprite.height;
  // The column table and its runs depend only on these four values.
  const bool sameTable = tableWidth == w && tableStep == stepX && tableStart == cx0 && tableCount == vw;
  if (!sameTable) {
    columnTable.resize(static_cast<size_t>(vw));
    rowScratch.resize(static_cast<size_t>(vw));
    for (int64_t j = 0; j < vw; ++j) columnTable[j] = static_cast<int32_t>((stepX * ((cx0 + j) * w)) >> 16);
    // Where the sampled columns run on one by one over long stretches (sizes near the sprite's
    // own), whole runs are stored straight from the source row instead of pixel by pixel.
    segments.clear();
    for (int64_t j = 0; j < vw; ++j) {
      if (j > 0 && columnTable[j] == columnTable[j - 1] + 1)
        ++segments.back().length;
      else
        segments.push_back({static_cast<int32_t>(j), columnTable[j], 1});
    }
    tableWidth = w, tableStep = stepX, tableStart = cx0, tableCount = vw;
  }

  const StretchRows rows{
      .pixels = sprite.pixels,
      .width = w,
      .height = h,
      .stepY = stepY,
      .firstRow = cy0,
      .endRow = cy1,
      .destination = t.pixelAt(dx, dy),
      .pitch = t.pitch,
      .count = static_cast<int32_t>(vw),
      .columns = columnTable.data(),
      .runs = segments.size() * 8 <= static_cast<size_t>(vw) ? segments.data() : nullptr,
      .runsEnd = segments.data() + segments.size(),
      .gathered = rowScratch.data(),
      .blend = t.blendValue,
      .key = sprite.keyColour,
  };
  if (t.blendValue != 0)
    storeStretchedRows<Store::kBlend>(rows);
  else if (sprite.hasTransparency)
    storeStretchedRows<Store::kKeyed>(rows);
  else
    storeStretchedRows<Store::kPlain>(rows);
}

void SpriteDrawing::rotateSprite(const Sprite& source, float angle, Sprite& destination) {
  releaseSprite(destination);
  if (source.pixels == nullptr) return;
  const int32_t side = (std::max(source.width, source.height) * 142) / 100;
  if (side == 0) return;
  auto* pixels = static_cast<uint16_t*>(UpperMalloc(static_cast<uint32_t>(side) * side * 2));
  if (pixels == nullptr) return;
  auto* flags = static_cast<uint8_t*>(UpperCalloc(static_cast<uint32_t>(side)));
  if (flags == nullptr) {
    UpperFree(pixels);
    return;
  }
  destination.pixels = pixels;
  destination.rowFlags = flags;
  destination.width = side;
  destination.height = side;
  destination.keyColour = source.keyColour;

  // The cosine is the sine of the original angle + 90, reduced on its own: the reduction folds
  // angles above 180 onto 180 - angle, which keeps the sine but not the cosine.
  if (!std::isfinite(angle)) angle = 0.0f;
  const int64_t sinF = fastSineOfDegrees(angle);
  const int64_t cosF = fastSineOfDegrees(angle + 90.0f);
  const int32_t t = side >> 1;
  const int32_t w = source.width, h = source.height;
  const uint16_t key = source.keyColour;
  rotationCos.resize(static_cast<size_t>(side));
  rotationSin.resize(static_cast<size_t>(side));
  for (int32_t j = 0; j < side; ++j) {
    rotationCos[j] = static_cast<int32_t>(((j - t) * cosF) >> 16);
    rotationSin[j] = static_cast<int32_t>(((j - t) * sinF) >> 16);
  }
  // Where pixels outside the source read from: its first pixel, or the key when it has none.
  const uint16_t* from = w > 0 && h > 0 ? source.pixels : &key;
  const int32_t* colCos = rotationCos.data();
  const int32_t* colSin = rotationSin.data();
  for (int32_t i = 0; i < side; ++i) {
    // The row's terms, with the source centre folded in.
    const int32_t baseX = w / 2 - colSin[i];
    const int32_t baseY = h / 2 + colCos[i];
    uint16_t* d = pixels + static_cast<size_t>(i) * side;
    uint8_t keyed = 0;
    for (int32_t j = 0; j < side; ++j) {
      const int32_t srcX = colCos[j] + baseX;
      const int32_t srcY = colSin[j] + baseY;
      // Without branches: which source pixels fall inside changes from pixel to pixel along the
      // rotated edges, where a branch would be mispredicted again and again. Outside, the first
      // pixel is read and the key stored.
      const bool inside = (static_cast<uint32_t>(srcX) < static_cast<uint32_t>(w)) &
                          (static_cast<uint32_t>(srcY) < static_cast<uint32_t>(h));
      const uint16_t loaded = from[inside ? static_cast<size_t>(srcY) * w + srcX : 0];
      const uint16_t v = inside ? loaded : key;
      d[j] = v;
      keyed |= v == key;
    }
    flags[i] = keyed;
    destination.hasTransparency |= keyed;
  }
}

void SpriteDrawing::drawRotated(const Sprite& sprite, float x, float y, float angle, float zoom) {
  Sprite rotated;
  rotateSprite(sprite, angle, rotated);
  if (rotated.pixels == nullptr) return;
  const int32_t side = rotated.width;
  if (zoom == 1.0f) {
    blitSprite(rotated, toInt32(x) - (side - sprite.width) / 2, toInt32(y) - (side - sprite.height) / 2);
  } else {
    // Keep the centre of the sprite's rectangle at (x, y) fixed while the square grows or shrinks.
    const float zoomedSide = std::fabs(zoom) * static_cast<float>(side);
    const float left = x + static_cast<float>(sprite.width) / 2.0f - zoomedSide / 2.0f;
    const float top = y + static_cast<float>(sprite.height) / 2.0f - zoomedSide / 2.0f;
    stretchSprite(rotated, toInt32(left), toInt32(top), toInt32(left + zoomedSide), toInt32(top + zoomedSide));
  }
  releaseSprite(rotated);
}

int32_t spritesCollide(const Sprite& a, int32_t xA, int32_t yA, const Sprite& b, int32_t xB, int32_t yB) {
  if (a.pixels == nullptr || b.pixels == nullptr) return 0;
  const int64_t left = std::max(xA, xB);
  const int64_t right = std::min<int64_t>(int64_t{xA} + a.width, int64_t{xB} + b.width);
  const int64_t top = std::max(yA, yB);
  const int64_t bottom = std::min<int64_t>(int64_t{yA} + a.height, int64_t{yB} + b.height);
  if (right <= left || bottom <= top) return 0;
  for (int64_t x = left; x < right; ++x) {
    for (int64_t y = top; y < bottom; ++y) {
      const uint16_t pa = a.pixels[(y - yA) * a.width + (x - xA)];
      const uint16_t pb = b.pixels[(y - yB) * b.width + (x - xB)];
      if (pa != a.keyColour && pb != b.keyColour) return 1;
    }
  }
  return 0;
}
