// Span loops over RGB565 pixels. See PixelSpans.h. Written branch-free where the compiler can turn
// a select into vector blends; keep it that way when editing.
#include "gfx2d/PixelSpans.h"

#include <array>
#include <cstring>
#include <cwchar>
#include <utility>

void copySpanKeyed(uint16_t* __restrict d, const uint16_t* __restrict s, int32_t n, uint16_t key) {
  for (int32_t i = 0; i < n; ++i) {
    const uint16_t v = s[i];
    d[i] = v == key ? d[i] : v;
  }
}

void fillSpan(uint16_t* d, int32_t n, uint16_t colour) {
  if (n <= 0) return;
  if ((colour >> 8) == (colour & 0xFF)) {
    std::memset(d, colour & 0xFF, static_cast<size_t>(n) * 2);
    return;
  }
  if (n < 8) {
    for (int32_t i = 0; i < n; ++i) d[i] = colour;
    return;
  }
  // Pairs of pixels as 32-bit words through the C library's wide fill, which uses the widest
  // stores the processor has: one pixel first if the span starts between words, one last if an
  // odd pixel remains.
  if (reinterpret_cast<uintptr_t>(d) % 4 != 0) {
    *d++ = colour;
    --n;
  }
  const uint32_t pair = static_cast<uint32_t>(colour) * 0x10001u;
  std::wmemset(reinterpret_cast<wchar_t*>(d), static_cast<wchar_t>(pair), static_cast<size_t>(n / 2));
  if (n % 2 != 0) d[n - 1] = colour;
}

void fillRectangle(uint16_t* d, ptrdiff_t pitch, int32_t w, int32_t h, uint16_t colour) {
  if (w <= 0 || h <= 0) return;
  if (!kWideUnalignedAccess || w < 8 || w > 256) {
    for (int32_t row = 0; row < h; ++row, d += pitch) fillSpan(d, w, colour);
    return;
  }
  // Rows of a sprite's or a panel's width: 16-byte stores of eight pixels written out here, the
  // last one ending at the row's end (it may overlap the one before; both hold the same pixels).
  // At these widths a library call per row costs as much as the stores.
  uint16_t eight[8];
  for (uint16_t& pixel : eight) pixel = colour;
  const size_t bytes = static_cast<size_t>(w) * 2;
  for (int32_t row = 0; row < h; ++row, d += pitch) {
    auto* to = reinterpret_cast<unsigned char*>(d);
    size_t offset = 0;
    for (; offset + 64 <= bytes; offset += 64) {
      std::memcpy(to + offset, eight, 16);
      std::memcpy(to + offset + 16, eight, 16);
      std::memcpy(to + offset + 32, eight, 16);
      std::memcpy(to + offset + 48, eight, 16);
    }
    for (; offset + 16 < bytes; offset += 16) std::memcpy(to + offset, eight, 16);
    std::memcpy(to + bytes - 16, eight, 16);
  }
}

namespace {

// Copies kBytes (a multiple of 16) in 16-byte pieces, each stored right after it is loaded, as an
// inlined memcpy of a known size does. (All the loads first, then all the stores, measured 10-25 %
// slower on 64 x 64 sprite copies.)
template <size_t kBytes>
inline void copyPieces(unsigned char* to, const unsigned char* from) {
  for (size_t i = 0; i < kBytes / 16; ++i) std::memcpy(to + 16 * i, from + 16 * i, 16);
}

// h rows of kPieces 16-byte pieces and, with kTail, 16 more bytes ending at the row's end (they may
// overlap the last piece; both carry the same pixels). The row's shape is fixed here, so a row is
// its loads and stores and nothing else.
template <size_t kPieces, bool kTail>
void copyRows(unsigned char* to, ptrdiff_t toPitch, const unsigned char* from, ptrdiff_t fromPitch, int32_t h,
              size_t bytes) {
  for (int32_t row = 0; row < h; ++row, to += toPitch, from += fromPitch) {
    copyPieces<kPieces * 16>(to, from);
    if (kTail) copyPieces<16>(to + bytes - 16, from + bytes - 16);
  }
}

using RowsCopier = void (*)(unsigned char*, ptrdiff_t, const unsigned char*, ptrdiff_t, int32_t, size_t);

// Copiers for rows of 16 to 256 bytes, at (pieces - 1) * 2 + (tail ? 1 : 0).
template <size_t... kIndex>
constexpr std::array<RowsCopier, sizeof...(kIndex)> rowsCopiers(std::index_sequence<kIndex...>) {
  return {&copyRows<kIndex / 2 + 1, kIndex % 2 == 1>...};
}
constexpr auto kRowsCopiers = rowsCopiers(std::make_index_sequence<31>());

}  // namespace

void copyRectangle(uint16_t* d, ptrdiff_t dPitch, const uint16_t* s, ptrdiff_t sPitch, int32_t w, int32_t h) {
  if (w <= 0 || h <= 0) return;
  if (!kWideUnalignedAccess || w < 8 || w > 128) {
    for (int32_t row = 0; row < h; ++row, d += dPitch, s += sPitch) copySpan(d, s, w);
    return;
  }
  // Rows of a sprite's width are copied here: at these widths a library call per row costs as much
  // as the copy itself.
  const size_t bytes = static_cast<size_t>(w) * 2;
  const size_t index = (bytes / 16 - 1) * 2 + (bytes % 16 != 0 ? 1 : 0);
  kRowsCopiers[index](reinterpret_cast<unsigned char*>(d), dPitch * 2, reinterpret_cast<const unsigned char*>(s),
                      sPitch * 2, h, bytes);
}

namespace {

// The blend arithmetic of mixPixel and addPixel rewritten on 16-bit lanes, so that the compiler
// can work on eight pixels per vector instruction. Every intermediate stays below 0x8000, and the
// results equal the 32-bit forms bit for bit (the blend tests compare them over all blend values).
//   red:   (s & 0xF800) * w >> 8 = (r5 * w) << 3 exactly, so sums are kept divided by 8;
//   green: (s & 0x07E0) * w >> 8 = (g6 * w) >> 3;
//   blue:  (s & 0x001F) * w >> 8 = (b5 * w) >> 8.
inline uint16_t mixLanes(uint16_t d, uint16_t s, uint16_t ws, uint16_t wd) {
  const uint16_t red = static_cast<uint16_t>((s >> 11) * ws + (d >> 11) * wd);
  const uint16_t green = static_cast<uint16_t>((static_cast<uint16_t>(((s >> 5) & 63) * ws) >> 3) +
                                               (static_cast<uint16_t>(((d >> 5) & 63) * wd) >> 3));
  const uint16_t blue =
      static_cast<uint16_t>((static_cast<uint16_t>((s & 31) * ws) >> 8) + (static_cast<uint16_t>((d & 31) * wd) >> 8));
  return static_cast<uint16_t>(((red & 0x1F00) << 3) | (green & 0x07E0) | (blue & 0x001F));
}

inline uint16_t addLanes(uint16_t d, uint16_t s, uint16_t w) {
  const uint16_t red = static_cast<uint16_t>(((d >> 11) << 8) + (s >> 11) * w);
  const uint16_t green = static_cast<uint16_t>((d & 0x07E0) + (static_cast<uint16_t>(((s >> 5) & 63) * w) >> 3));
  const uint16_t blue = static_cast<uint16_t>((d & 31) + (static_cast<uint16_t>((s & 31) * w) >> 8));
  const uint16_t r = red <= 0x1F00 ? static_cast<uint16_t>((red & 0x1F00) << 3) : uint16_t{0xF800};
  const uint16_t g = green <= 0x07E0 ? static_cast<uint16_t>(green & 0x07E0) : uint16_t{0x07E0};
  const uint16_t b = blue <= 0x001F ? blue : uint16_t{0x001F};
  return static_cast<uint16_t>(r | g | b);
}

}  // namespace

void blendSpanKeyed(uint16_t* __restrict d, const uint16_t* __restrict s, int32_t n, int32_t b, uint16_t key) {
  if (b < 0) {
    const auto ws = static_cast<uint16_t>(-b), wd = static_cast<uint16_t>(b + 256);
    for (int32_t i = 0; i < n; ++i) {
      const uint16_t v = s[i];
      const uint16_t m = mixLanes(d[i], v, ws, wd);
      d[i] = v == key ? d[i] : m;
    }
  } else {
    const auto w = static_cast<uint16_t>(b);
    for (int32_t i = 0; i < n; ++i) {
      const uint16_t v = s[i];
      const uint16_t a = addLanes(d[i], v, w);
      d[i] = v == key ? d[i] : a;
    }
  }
}

void blendRectangleKeyed(uint16_t* d, ptrdiff_t dPitch, const uint16_t* s, ptrdiff_t sPitch, int32_t w, int32_t h,
                         int32_t b, uint16_t key) {
  for (int32_t row = 0; row < h; ++row, d += dPitch, s += sPitch) blendSpanKeyed(d, s, w, b, key);
}

void blendFillSpan(uint16_t* d, int32_t n, int32_t b, uint16_t colour) {
  if (b < 0) {
    const auto ws = static_cast<uint16_t>(-b), wd = static_cast<uint16_t>(b + 256);
    for (int32_t i = 0; i < n; ++i) d[i] = mixLanes(d[i], colour, ws, wd);
  } else {
    const auto w = static_cast<uint16_t>(b);
    for (int32_t i = 0; i < n; ++i) d[i] = addLanes(d[i], colour, w);
  }
}
