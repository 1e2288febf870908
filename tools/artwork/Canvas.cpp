// Painting and BMP writing for the artwork generator.
#include "tools/artwork/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "gfx2d/BmpWriter.h"
#include "tools/artwork/PixelFont.h"

namespace {

// Converts degrees to radians for ellipse, star and rotate.
constexpr float kPi = 3.14159265f;
// Each pixel is tested at a 4 x 4 grid of points, so a fill's coverage comes in steps of 1/16.
constexpr int kSamples = 4;

// Maps 0..1 to 0..255 with rounding, clamping overshoot: 1.2 gives 306 and so 255, and -0.1 gives
// 0.
uint8_t channel(float v) { return static_cast<uint8_t>(std::clamp(std::lround(v * 255.0f), 0L, 255L)); }

}  // namespace

// Each byte becomes a 0..1 channel, e.g. 0xFF8000 gives r = 1, g = 128/255 (about 0.5), b = 0.
Rgb hex(unsigned value) {
  return {((value >> 16) & 0xFF) / 255.0f, ((value >> 8) & 0xFF) / 255.0f, (value & 0xFF) / 255.0f};
}

// Per-channel linear blend with no clamp, so t outside 0..1 extrapolates; verticalGradient clamps
// t first.
Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// Compares squared distances, so no square root is needed; the boundary counts as inside.
Shape circle(float cx, float cy, float r) {
  return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

// The test point is turned by -degrees into the ellipse's own axes; cos and sin are computed once
// when the shape is built, not on each test.
Shape ellipse(float cx, float cy, float rx, float ry, float degrees) {
  const float c = std::cos(degrees * kPi / 180), s = std::sin(degrees * kPi / 180);
  return [=](float x, float y) {
    const float u = (x - cx) * c + (y - cy) * s;
    const float v = -(x - cx) * s + (y - cy) * c;
    return (u * u) / (rx * rx) + (v * v) / (ry * ry) <= 1;
  };
}

// Both radii are inclusive; if inner exceeds outer no point passes.
Shape ring(float cx, float cy, float inner, float outer) {
  return [=](float x, float y) {
    const float d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    return d <= outer * outer && d >= inner * inner;
  };
}

// dx and dy are how far the point lies beyond the rectangle shrunk by radius; both are zero in the
// middle bands, so only corner points meet the circle test. Example: 9..35 with radius 3 and point
// (9.5, 9.5) gives dx = dy = 2.5, and 12.5 > 9, so the corner is cut.
Shape roundRect(float x0, float y0, float x1, float y1, float radius) {
  return [=](float x, float y) {
    if (x < x0 || x > x1 || y < y0 || y > y1) return false;
    const float dx = std::max({x0 + radius - x, 0.0f, x - (x1 - radius)});
    const float dy = std::max({y0 + radius - y, 0.0f, y - (y1 - radius)});
    return dx * dx + dy * dy <= radius * radius;
  };
}

// Even-odd ray casting: a point is inside when a ray to its right crosses the outline an odd
// number of times. The vertices are moved into the returned Shape.
Shape polygon(std::vector<std::pair<float, float>> points) {
  return [points = std::move(points)](float x, float y) {
    bool inside = false;
    // j trails i and starts at the last vertex, so the closing edge is tested first.
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
      const auto [xi, yi] = points[i];
      const auto [xj, yj] = points[j];
      // Only edges with one end above y and one not are counted; this also skips horizontal edges,
      // so the division never has yj == yi.
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
  };
}

// Projects the point onto the line and clamps the parameter to 0..1, so past either end the
// distance is to the endpoint, which rounds the caps; it is inside within width / 2, compared
// squared. A zero-length segment becomes a disc.
Shape segment(float x0, float y0, float x1, float y1, float width) {
  return [=](float x, float y) {
    const float vx = x1 - x0, vy = y1 - y0;
    const float length2 = vx * vx + vy * vy;
    float t = length2 > 0 ? ((x - x0) * vx + (y - y0) * vy) / length2 : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    const float dx = x - (x0 + t * vx), dy = y - (y0 + t * vy);
    return dx * dx + dy * dy <= width * width / 4;
  };
}

// 2n vertices alternate between outer and inner radius, 180/n degrees apart (36 for n = 5); x uses
// sin and y uses -cos, so 0 degrees points up and angles turn clockwise on screen.
Shape star(float cx, float cy, int n, float outer, float inner, float degrees) {
  std::vector<std::pair<float, float>> points;
  for (int k = 0; k < 2 * n; ++k) {
    const float a = (degrees + k * 180.0f / n) * kPi / 180;
    const float r = k % 2 == 0 ? outer : inner;
    points.emplace_back(cx + r * std::sin(a), cy - r * std::cos(a));
  }
  return polygon(points);
}

// Two circles of radius 0.27 size side by side, joined to a triangle whose tip is at cy + size/2.
// For size 32: r = 8.64, and the lobe centres sit about 8.2 left and right, 3.84 above cy.
Shape heart(float cx, float cy, float size) {
  const float r = size * 0.27f;
  Shape lobes = unite(circle(cx - r * 0.95f, cy - size * 0.12f, r), circle(cx + r * 0.95f, cy - size * 0.12f, r));
  Shape point =
      polygon({{cx - size * 0.5f, cy - size * 0.02f}, {cx + size * 0.5f, cy - size * 0.02f}, {cx, cy + size * 0.5f}});
  return unite(lobes, point);
}

// The combinators take their shapes by value, so each result owns its whole tree of tests; || and
// && stop at the first decisive child.
Shape unite(Shape a, Shape b) {
  return [a = std::move(a), b = std::move(b)](float x, float y) { return a(x, y) || b(x, y); };
}

Shape subtract(Shape a, Shape b) {
  return [a = std::move(a), b = std::move(b)](float x, float y) { return a(x, y) && !b(x, y); };
}

Shape intersect(Shape a, Shape b) {
  return [a = std::move(a), b = std::move(b)](float x, float y) { return a(x, y) && b(x, y); };
}

// The test point is turned by -degrees about the centre before the original shape is asked, so the
// shape itself appears turned by +degrees.
Shape rotate(Shape shape, float cx, float cy, float degrees) {
  const float c = std::cos(-degrees * kPi / 180), s = std::sin(-degrees * kPi / 180);
  return [=, shape = std::move(shape)](float x, float y) {
    return shape(cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c);
  };
}

Paint solid(Rgb colour) {
  return [colour](float, float) { return colour; };
}

Paint verticalGradient(Rgb top, Rgb bottom, float y0, float y1) {
  return [=](float, float y) { return mix(top, bottom, std::clamp((y - y0) / (y1 - y0), 0.0f, 1.0f)); };
}

// Every pixel starts black with coverage 0, which pixel() treats as empty.
Canvas::Canvas(int width, int height)
    : w(width), h(height), colours(static_cast<size_t>(width) * height), coverage(colours.size(), 0.0f) {}

// Source-over blending on premultiplied colour; coverage blends the same way. Off-canvas or
// non-positive amounts are ignored, so shapes may run past the edges. Example: white at 0.5 on an
// empty pixel stores colour 0.5 and coverage 0.5, which pixel() scales back to 1.0.
void Canvas::paintPixel(int x, int y, Rgb colour, float amount) {
  if (x < 0 || y < 0 || x >= w || y >= h || amount <= 0) return;
  const size_t i = static_cast<size_t>(y) * w + x;
  const float keep = 1 - amount;
  colours[i] = {colour.r * amount + colours[i].r * keep, colour.g * amount + colours[i].g * keep,
                colour.b * amount + colours[i].b * keep};
  coverage[i] = amount + coverage[i] * keep;
}

// Every pixel of the canvas is sampled, so the cost is w x h x 16 shape tests however small the
// shape is; the paint is read once, at the pixel centre.
void Canvas::fill(const Shape& shape, const Paint& paint, float opacity) {
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int hits = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          if (shape(x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples)) ++hits;
        }
      }
      if (hits == 0) continue;
      // Example: 6 of 16 hits at opacity 0.8 paints with amount 0.3.
      paintPixel(x, y, paint(x + 0.5f, y + 0.5f), opacity * hits / (kSamples * kSamples));
    }
  }
}

// n characters have n - 1 gaps, so one trailing gap is taken off.
int Canvas::textWidth(const std::string& line, int scaleX, int spacing) {
  if (line.empty()) return 0;
  return static_cast<int>(line.size()) * (kGlyphColumns + spacing) * scaleX - spacing * scaleX;
}

// The start is rounded to whole pixels, and bit 0x10 of a glyph row is its leftmost column. The
// pen advances for every character, blank ones included.
void Canvas::forEachFontBlock(const std::string& line, float x, float y, int scaleX, int scaleY,
                              const std::function<void(int, int, int, int)>& block) const {
  int penX = static_cast<int>(std::lround(x));
  const int top = static_cast<int>(std::lround(y));
  for (unsigned char c : line) {
    for (int r = 0; r < kGlyphRows; ++r) {
      const uint8_t bits = glyphRow(c, r);
      for (int k = 0; k < kGlyphColumns; ++k) {
        if (bits & (0x10 >> k)) block(penX + k * scaleX, top + r * scaleY, scaleX, scaleY);
      }
    }
    penX += (kGlyphColumns + spacing) * scaleX;
  }
}

// Blocks are painted at full strength with no smoothing; the paint is sampled at each pixel's
// centre.
void Canvas::text(const std::string& line, float x, float y, int scaleX, int scaleY, const Paint& paint) {
  forEachFontBlock(line, x, y, scaleX, scaleY, [&](int bx, int by, int bw, int bh) {
    for (int py = by; py < by + bh; ++py) {
      for (int px = bx; px < bx + bw; ++px) paintPixel(px, py, paint(px + 0.5f, py + 0.5f), 1);
    }
  });
}

// Each block grows by thickness on every side in one solid colour; drawing this before text()
// leaves a rim around the letters.
void Canvas::textOutline(const std::string& line, float x, float y, int scaleX, int scaleY, Rgb colour, int thickness) {
  forEachFontBlock(line, x, y, scaleX, scaleY, [&](int bx, int by, int bw, int bh) {
    for (int py = by - thickness; py < by + bh + thickness; ++py) {
      for (int px = bx - thickness; px < bx + bw + thickness; ++px) paintPixel(px, py, colour, 1);
    }
  });
}

// The same lettering in a solid colour, shifted by (dx, dy).
void Canvas::textShadow(const std::string& line, float x, float y, int scaleX, int scaleY, Rgb colour, int dx, int dy) {
  text(line, x + dx, y + dy, scaleX, scaleY, solid(colour));
}

// In keyed mode, pixels under half covered become the key colour, and others are divided by
// coverage to undo premultiplication. Unkeyed pixels are written premultiplied, which amounts to
// blending over black.
unsigned Canvas::pixel(int x, int y, bool keyed) const {
  const size_t i = static_cast<size_t>(y) * w + x;
  if (keyed && coverage[i] < 0.5f) return 0xFF0080;
  const float scale = keyed ? 1 / coverage[i] : 1;
  unsigned r = channel(colours[i].r * scale), g = channel(colours[i].g * scale), b = channel(colours[i].b * scale);
  // A painted pixel must never read as the key colour.
  if (keyed && r == 255 && g == 0 && b == 128) b = 127;
  return r << 16 | g << 8 | b;
}

// encodeBmp24 asks for one row at a time, which is filled in blue, green, red byte order. Returns
// true only when open, full write and close all succeed.
bool Canvas::writeBmp(const std::string& path, bool keyed) const {
  const std::vector<uint8_t> out = encodeBmp24(w, h, [this, keyed](int32_t y, uint8_t* bgr) {
    for (int x = 0; x < w; ++x, bgr += 3) {
      const unsigned c = pixel(x, y, keyed);
      bgr[0] = static_cast<uint8_t>(c);
      bgr[1] = static_cast<uint8_t>(c >> 8);
      bgr[2] = static_cast<uint8_t>(c >> 16);
    }
  });
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  // fclose runs even after a short write, so the handle is always released.
  return std::fclose(file) == 0 && written;
}
