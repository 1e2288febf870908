// Span loops over RGB565 pixels. See PixelSpans.h. Written branch-free where the compiler can turn
// a select into vector blends; keep it that way when editing.
#include "gfx2d/PixelSpans.h"

#include <cstring>

void copySpan(uint16_t* d, const uint16_t* s, int32_t n) {
  if (n > 0) std::memmove(d, s, static_cast<size_t>(n) * 2);
}

void copySpanKeyed(uint16_t* __restrict d, const uint16_t* __restrict s, int32_t n, uint16_t key) {
  for (int32_t i = 0; i < n; ++i) {
    const uint16_t v = s[i];
    d[i] = v == key ? d[i] : v;
  }
}

void fillSpan(uint16_t* d, int32_t n, uint16_t colour) {
  for (int32_t i = 0; i < n; ++i) d[i] = colour;
}

void blendSpanKeyed(uint16_t* __restrict d, const uint16_t* __restrict s, int32_t n, int32_t b, uint16_t key) {
  if (b < 0) {
    for (int32_t i = 0; i < n; ++i) {
      const uint16_t v = s[i];
      const uint16_t m = mixPixel(d[i], v, b);
      d[i] = v == key ? d[i] : m;
    }
  } else {
    for (int32_t i = 0; i < n; ++i) {
      const uint16_t v = s[i];
      const uint16_t a = addPixel(d[i], v, b);
      d[i] = v == key ? d[i] : a;
    }
  }
}

void blendFillSpan(uint16_t* d, int32_t n, int32_t b, uint16_t colour) {
  if (b < 0) {
    for (int32_t i = 0; i < n; ++i) d[i] = mixPixel(d[i], colour, b);
  } else {
    for (int32_t i = 0; i < n; ++i) d[i] = addPixel(d[i], colour, b);
  }
}
