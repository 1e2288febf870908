// Sprite records: release, conversion from RgbaImage, grab from the BackBuffer. See Sprite.h.
#include "gfx2d/Sprite.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "device/UpperMemory.h"
#include "gfx2d/ImageLoader.h"

namespace {

// Pixels and row flags for a w x h sprite; false (after "Out of memory") when either is missing.
bool allocateSprite(Sprite& sprite, int32_t w, int32_t h) {
  const int64_t bytes = static_cast<int64_t>(w) * h * 2;
  if (bytes > static_cast<int64_t>(kUpperSize)) {
    // No run of upper memory is this long; say so the way the allocator does.
    std::printf("UpperMalloc out of mem!");
    sprite.pixels = nullptr;
  } else {
    sprite.pixels = static_cast<uint16_t*>(UpperMalloc(static_cast<uint32_t>(bytes)));
  }
  sprite.rowFlags = sprite.pixels != nullptr ? static_cast<uint8_t*>(UpperCalloc(static_cast<uint32_t>(h))) : nullptr;
  if (sprite.pixels == nullptr || sprite.rowFlags == nullptr) {
    std::printf("Out of memory\n");
    std::fflush(stdout);
    releaseSprite(sprite);
    return false;
  }
  return true;
}

}  // namespace

void initSprite(Sprite& sprite) { sprite = Sprite{}; }

void releaseSprite(Sprite& sprite) {
  if (sprite.pixels != nullptr) UpperFree(sprite.pixels);
  if (sprite.rowFlags != nullptr) UpperFree(sprite.rowFlags);
  initSprite(sprite);
}

void convertImage(Sprite& sprite, const RgbaImage& image, int32_t x1, int32_t x2, int32_t y1, int32_t y2) {
  releaseSprite(sprite);
  sprite.keyColour = kSpriteKeyColour;
  if (x2 > image.width - 1) x2 = image.width - 1;
  if (y2 > image.height - 1) y2 = image.height - 1;
  // A rectangle with nothing in it (or starting outside the picture) gives an empty sprite.
  if (x1 < 0 || y1 < 0 || x2 < x1 || y2 < y1 || image.rgba == nullptr) return;
  const int32_t w = x2 - x1 + 1;
  const int32_t h = y2 - y1 + 1;
  if (!allocateSprite(sprite, w, h)) return;
  sprite.width = w;
  sprite.height = h;
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* s = image.rgba + (static_cast<size_t>(y1 + y) * image.width + x1) * 4;
    uint16_t* d = sprite.pixels + static_cast<size_t>(y) * w;
    uint8_t keyed = 0;
    for (int32_t x = 0; x < w; ++x, s += 4) {
      if (s[3] == 0) {
        d[x] = sprite.keyColour;
        keyed = 1;
      } else {
        d[x] = static_cast<uint16_t>(((s[0] >> 3) << 11) | ((s[1] >> 2) << 5) | (s[2] >> 3));
      }
    }
    sprite.rowFlags[y] = keyed;
    sprite.hasTransparency |= keyed;
  }
}

void convertImage(Sprite& sprite, const RgbaImage& image) {
  convertImage(sprite, image, 0, image.width - 1, 0, image.height - 1);
}

void grabRect(const Screen& source, Sprite& sprite, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  releaseSprite(sprite);
  const int64_t w64 = std::llabs(static_cast<int64_t>(x2) - x1);
  const int64_t h64 = std::llabs(static_cast<int64_t>(y2) - y1);
  if (w64 > 0x7FFFFFFF || h64 > 0x7FFFFFFF) return;
  const int32_t w = static_cast<int32_t>(w64), h = static_cast<int32_t>(h64);
  sprite.width = w;
  sprite.height = h;
  if (static_cast<int64_t>(x1) + w < 0 || x1 >= source.clipWidth || static_cast<int64_t>(y1) + h < 0 ||
      y1 >= source.clipHeight || source.backPixels == nullptr)
    return;
  if (w == 0 || h == 0) return;  // nothing to hold; the size is kept
  if (!allocateSprite(sprite, w, h)) return;
  sprite.width = w;
  sprite.height = h;
  // The part outside the viewport is not grabbed; it is filled with the key so it never draws.
  for (int64_t i = 0, n = static_cast<int64_t>(w) * h; i < n; ++i) sprite.pixels[i] = kSpriteKeyColour;
  const int32_t c0 = x1 < 0 ? -x1 : 0;
  const int32_t c1 = static_cast<int32_t>(std::min<int64_t>(w, static_cast<int64_t>(source.clipWidth) - x1));
  const int32_t r0 = y1 < 0 ? -y1 : 0;
  const int32_t r1 = static_cast<int32_t>(std::min<int64_t>(h, static_cast<int64_t>(source.clipHeight) - y1));
  for (int32_t row = r0; row < r1; ++row) {
    const int32_t sy = y1 + source.clipY + row;
    if (sy < 0 || sy >= source.screenHeight) continue;
    for (int32_t col = c0; col < c1; ++col) {
      const int32_t sx = x1 + source.clipX + col;
      if (sx < 0 || sx >= source.screenWidth) continue;
      sprite.pixels[static_cast<size_t>(row) * w + col] = *source.pixelAt(sx, sy);
    }
  }
  // Flags from whole rows, so the key filling outside the viewport is skipped like any key pixel.
  for (int32_t row = 0; row < h; ++row) {
    const uint16_t* p = sprite.pixels + static_cast<size_t>(row) * w;
    uint8_t keyed = 0;
    for (int32_t col = 0; col < w; ++col) keyed |= p[col] == kSpriteKeyColour;
    sprite.rowFlags[row] = keyed;
    sprite.hasTransparency |= keyed;
  }
  sprite.keyColour = kSpriteKeyColour;
}
