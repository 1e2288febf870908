// Commands of sprite slots and sprite drawing. See SpriteCommands.h.
#include "commands/gfx2d/SpriteCommands.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "files/FileResolver.h"
#include "gfx2d/GraphicsArguments.h"
#include "gfx2d/OpenGLRainbows.h"
#include "gfx2d/RasterizerLink.h"
#include "gfx2d/Screen.h"
#include "gfx2d/SpriteDrawing.h"
#include "registry/Services.h"

namespace {

// Null when the slot number is outside the slot table.
Sprite* slotSprite(Number slot) {
  return withRenderer([&](OpenGLRainbows& rainbows) { return rainbows.sprite(toSlot(slot)); });
}

}  // namespace

Number cmdLoadSprite(Number slot, const RuntimeString& name) {
  return withRenderer(kFalse, [&](OpenGLRainbows& rainbows) {
    const int64_t n = toSlot(slot);
    // The slot range is checked before the name is resolved, so an out-of-range slot never opens
    // the file.
    if (rainbows.sprite(n) == nullptr) return kFalse;
    const ResolvedFile file = openDataFile(name.cStr());
    // Loading releases the slot first; a name that resolves to nothing empties it all the same.
    if (!file) {
      rainbows.releaseSlot(n);
      return kFalse;
    }
    // kSpriteKeyNumber is the key colour passed to the loader for every sprite.
    return toTruth(rainbows.loadSlot(n, file, kSpriteKeyNumber));
  });
}

void cmdGrabSprite(Number slot, Number x, Number y, Number width, Number height) {
  withRenderer([&](OpenGLRainbows& rainbows) {
    const int64_t n = toSlot(slot);
    if (rainbows.sprite(n) == nullptr) return;
    const int32_t ix = toInt32(x), iy = toInt32(y), iw = toInt32(width), ih = toInt32(height);
    // The slot is emptied before the grab, so grabRect fills a released sprite.
    rainbows.releaseSlot(n);
    // x + width in 32 bits as the callers' arithmetic has it, without overflowing.
    grabRect(*rainbows.sprite(n), ix, iy,
             static_cast<int32_t>(std::clamp<int64_t>(int64_t{ix} + iw, INT32_MIN, INT32_MAX)),
             static_cast<int32_t>(std::clamp<int64_t>(int64_t{iy} + ih, INT32_MIN, INT32_MAX)));
    // Records the requested width and height. cmdDrawSpriteZoomed reads them back from slotSizes
    // rows 2 and 3.
    rainbows.setSlotSizes(n, iw, ih);
  });
}

void cmdGetSpriteSize(Number slot, Number& width, Number& height) {
  const Sprite* s = slotSprite(slot);
  // An out-of-range slot reads as 0 x 0.
  width = s != nullptr ? s->width : 0;
  height = s != nullptr ? s->height : 0;
}

void cmdDrawSprite(Number slot, Number x, Number y) {
  if (const Sprite* s = slotSprite(slot)) blitSprite(*s, toFloatInt(x), toFloatInt(y));
}

void cmdDrawSpriteStretched(Number slot, Number x, Number y, Number width, Number height) {
  const Sprite* s = slotSprite(slot);
  if (s == nullptr) return;
  const float fx = toFloat(x), fy = toFloat(y);
  // The far corner is x + width, added in float and then truncated. For example, x = 10.7 and
  // width 20 give the columns 10 to 30.
  stretchSprite(*s, toInt32(fx), toInt32(fy), toInt32(fx + toFloat(width)), toInt32(fy + toFloat(height)));
}

void cmdDrawSpriteZoomed(Number slot, Number x, Number y, Number zoomX, Number zoomY) {
  withRenderer([&](OpenGLRainbows& rainbows) {
    const int64_t n = toSlot(slot);
    const Sprite* s = rainbows.sprite(n);
    if (s == nullptr) return;
    // Zooming uses the recorded slot sizes, not the sprite's pixel size.
    const double w = rainbows.slotSizes[2][n], h = rainbows.slotSizes[3][n];
    // fabs makes a negative zoom give the same size as a positive one, which is why it does not
    // mirror.
    const double zw = std::fabs(w * zoomX), zh = std::fabs(h * zoomY);
    // Shifts the corner by half the growth so the centre stays put. With w = 40 and zoomX = 2, zw
    // = 80 and x0 = x - 20.
    const float x0 = toFloat(x - (zw - w) / 2), y0 = toFloat(y - (zh - h) / 2);
    stretchSprite(*s, toInt32(x0), toInt32(y0), toInt32(x0 + toFloat(zw)), toInt32(y0 + toFloat(zh)));
  });
}

void cmdDrawSpriteRotated(Number slot, Number x, Number y, Number angle) {
  // The same rotation path as rotozoom, with the zoom fixed at 1.
  if (const Sprite* s = slotSprite(slot)) drawRotated(*s, toFloat(x), toFloat(y), toFloat(angle), 1.0f);
}

void cmdDrawSpriteRotoZoom(Number slot, Number x, Number y, Number angle, Number zoom) {
  if (const Sprite* s = slotSprite(slot)) drawRotated(*s, toFloat(x), toFloat(y), toFloat(angle), toFloat(zoom));
}

Number cmdSpritesCollide(Number slotA, Number xA, Number yA, Number slotB, Number xB, Number yB) {
  const Sprite* a = slotSprite(slotA);
  const Sprite* b = slotSprite(slotB);
  // A slot that does not exist never collides.
  if (a == nullptr || b == nullptr) return kFalse;
  return toTruth(spritesCollide(*a, toInt32(xA), toInt32(yA), *b, toInt32(xB), toInt32(yB)) != 0);
}

void cmdSetBlendMode(Number value) {
  const float a = toFloat(value);
  float factor = 1.0f;
  // a != a is true only for NaN, so NaN takes the plain mode together with 0.
  if (a == 0.0f || a != a) {
    setBlendValue(0);
  } else if (a < 0.0f) {
    // Clamped before the 16-bit store: a large weight must stay a strong mix, not wrap around.
    int32_t v = std::max(toInt32(a * 255.0f), -255);
    // Keeps the value at -1 or below. A tiny weight such as -0.001 truncates to 0 after * 255, and
    // would otherwise mean plain mode.
    if (v > -1) v = -1;
    setBlendValue(v);
    // The renderer factor is capped at 1. For example, a = -0.5 stores -127 and factor 0.5.
    factor = std::fmin(-a, 1.0f);
  } else {
    int32_t v = std::min(toInt32(a * 255.0f), 255);
    // At least 1, for the same reason as the mix branch: a small positive weight must still select
    // adding.
    if (v < 1) v = 1;
    setBlendValue(v);
    factor = std::fmin(a, 1.0f);
  }
  // Plain mode leaves the factor at 1.0.
  withRenderer([&](OpenGLRainbows& rainbows) { rainbows.alphaFactor = factor; });
  // The rasterizer's colour gets the factor only when that hook is set.
  if (rasterizerLink.setCurrentColour != nullptr) rasterizerLink.setCurrentColour(factor, factor, factor, factor);
}
