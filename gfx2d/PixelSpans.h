// Row operations on RGB565 pixels: plain, keyed and blended copies and fills of one span.
//
// Every 2D path that touches many pixels (the software display device, blended sprites, stretches,
// blended rectangles) goes through these, so the blend arithmetic lives in one place and the loops
// are written once in a form the compiler vectorises. Owns no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Mix of source s into destination d with blend value b (-255 ... -1): per channel mask m,
// ((s & m) * -b >> 8) + ((d & m) * (b + 256) >> 8), masked by m.
inline uint16_t mixPixel(uint16_t d, uint16_t s, int32_t b) {
  const uint32_t ws = static_cast<uint32_t>(-b), wd = static_cast<uint32_t>(b + 256);
  const uint32_t r = ((((s & 0xF800u) * ws) >> 8) + (((d & 0xF800u) * wd) >> 8)) & 0xF800u;
  const uint32_t g = ((((s & 0x07E0u) * ws) >> 8) + (((d & 0x07E0u) * wd) >> 8)) & 0x07E0u;
  const uint32_t bl = ((((s & 0x001Fu) * ws) >> 8) + (((d & 0x001Fu) * wd) >> 8)) & 0x001Fu;
  return static_cast<uint16_t>(r | g | bl);
}

// Additive blend of s into d with blend value b (1 ... 255), each channel saturating at its mask.
inline uint16_t addPixel(uint16_t d, uint16_t s, int32_t b) {
  const uint32_t w = static_cast<uint32_t>(b);
  uint32_t r = (d & 0xF800u) + (((s & 0xF800u) * w) >> 8);
  uint32_t g = (d & 0x07E0u) + (((s & 0x07E0u) * w) >> 8);
  uint32_t bl = (d & 0x001Fu) + (((s & 0x001Fu) * w) >> 8);
  r = r <= 0xF800u ? (r & 0xF800u) : 0xF800u;
  g = g <= 0x07E0u ? (g & 0x07E0u) : 0x07E0u;
  bl = bl <= 0x001Fu ? (bl & 0x001Fu) : 0x001Fu;
  return static_cast<uint16_t>(r | g | bl);
}

// d[i] = s[i] for n pixels; the two spans never overlap.
inline void copySpan(uint16_t* d, const uint16_t* s, int32_t n) {
  if (n > 0) std::memcpy(d, s, static_cast<size_t>(n) * 2);
}
// True where a 16-byte load or store at any address is one instruction; the short-span loops below
// are written for such processors and leave the others to the C library.
#if defined(__SSE2__) || defined(__ARM_NEON)
inline constexpr bool kWideUnalignedAccess = true;
#else
inline constexpr bool kWideUnalignedAccess = false;
#endif

// copySpan for short spans (a stretched card's row is 44 pixels): 16-byte pieces written out here,
// the last one ending at the span's end, which beats a library call at these lengths.
inline void copyShortSpan(uint16_t* d, const uint16_t* s, int32_t n) {
  if (!kWideUnalignedAccess || n > 128) {
    copySpan(d, s, n);
    return;
  }
  if (n < 8) {
    for (int32_t i = 0; i < n; ++i) d[i] = s[i];
    return;
  }
  auto* to = reinterpret_cast<unsigned char*>(d);
  const auto* from = reinterpret_cast<const unsigned char*>(s);
  const size_t bytes = static_cast<size_t>(n) * 2;
  size_t offset = 0;
  for (; offset + 32 < bytes; offset += 32) {
    std::memcpy(to + offset, from + offset, 16);
    std::memcpy(to + offset + 16, from + offset + 16, 16);
  }
  if (offset + 16 < bytes) std::memcpy(to + offset, from + offset, 16);
  std::memcpy(to + bytes - 16, from + bytes - 16, 16);
}
// copySpan on h rows of w pixels, the destination rows dPitch and the source rows sPitch pixels
// apart; the two rectangles never overlap.
void copyRectangle(uint16_t* d, ptrdiff_t dPitch, const uint16_t* s, ptrdiff_t sPitch, int32_t w, int32_t h);
// d[i] = s[i] where s[i] != key.
void copySpanKeyed(uint16_t* d, const uint16_t* s, int32_t n, uint16_t key);
// d[i] = colour for n pixels.
void fillSpan(uint16_t* d, int32_t n, uint16_t colour);
// fillSpan on h rows of w pixels, pitch pixels apart.
void fillRectangle(uint16_t* d, ptrdiff_t pitch, int32_t w, int32_t h, uint16_t colour);
// Blended store of s[i] into d[i] by blend value b (not 0), skipping s[i] == key.
void blendSpanKeyed(uint16_t* d, const uint16_t* s, int32_t n, int32_t b, uint16_t key);
// blendSpanKeyed on h rows of w pixels, the destination rows dPitch and the source rows sPitch pixels
// apart.
void blendRectangleKeyed(uint16_t* d, ptrdiff_t dPitch, const uint16_t* s, ptrdiff_t sPitch, int32_t w, int32_t h,
                         int32_t b, uint16_t key);
// Blended store of one colour into n pixels by blend value b (not 0).
void blendFillSpan(uint16_t* d, int32_t n, int32_t b, uint16_t colour);
