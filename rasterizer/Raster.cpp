// Scan conversion: triangles, lines and points into the RGB565 frame, with depth test, alpha test
// and texturing. Everything here is integer arithmetic except the per-triangle gradients and the
// perspective division of texture coordinates, which are single-precision operations in a fixed
// order.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "rasterizer/Context.h"
#include "runtime/EngineAssert.h"

namespace raster {
namespace {

constexpr float kColourOne = 1 << kColourBits;
// Window depth 1.0 in the fixed-point depth of the interpolators.
constexpr float kDepthScale = 65535.0f * static_cast<float>(1 << kDepthFractionBits);
constexpr int32_t kDepthMax = 65535 << kDepthFractionBits;

// Division by the subpixel count rounded down and up (an arithmetic shift rounds down).
int64_t floorDiv(int64_t a) { return a >> kSubpixelBits; }
int64_t ceilDiv(int64_t a) { return -((-a) >> kSubpixelBits); }

// Rounds to the nearest integer, halves away from zero, kept inside int32.
int32_t toFixed(float v) {
  if (!(v > -2147483520.0f)) return -2147483647;  // also NaN
  if (v > 2147483520.0f) return 2147483647;
  return static_cast<int32_t>(v < 0 ? v - 0.5f : v + 0.5f);
}

// The smallest and largest of three, the first of equal ones (as std::min and std::max of a list).
template <typename T>
T min3(T a, T b, T c) {
  T r = a;
  if (b < r) r = b;
  if (c < r) r = c;
  return r;
}
template <typename T>
T max3(T a, T b, T c) {
  T r = a;
  if (r < b) r = b;
  if (r < c) r = c;
  return r;
}

int32_t clampColour(int32_t c) { return c < 0 ? 0 : c > (1 << kColourBits) ? (1 << kColourBits) : c; }

bool compare(GLenum func, int32_t value, int32_t reference) {
  switch (func) {
    case GL_NEVER:
      return false;
    case GL_LESS:
      return value < reference;
    case GL_EQUAL:
      return value == reference;
    case GL_LEQUAL:
      return value <= reference;
    case GL_GREATER:
      return value > reference;
    case GL_NOTEQUAL:
      return value != reference;
    case GL_GEQUAL:
      return value >= reference;
    default:
      return true;
  }
}

// The texel at texture coordinates (s, t): nearest texel, repeat or clamp.
uint16_t sample(const Texture& t, float s, float tc) {
  const auto index = [](float coordinate, int32_t size, GLenum wrap) {
    float scaled = floorToWhole(coordinate * static_cast<float>(size));
    // Far outside the texture only the wrap matters; keep the conversion defined.
    if (!(scaled > -1048576.0f)) scaled = -1048576.0f;
    if (scaled > 1048576.0f) scaled = 1048576.0f;
    const int32_t i = static_cast<int32_t>(scaled);
    if (wrap == GL_REPEAT) return i & (size - 1);
    return i < 0 ? 0 : i >= size ? size - 1 : i;
  };
  const int32_t u = index(s, t.width, t.wrapS), v = index(tc, t.height, t.wrapT);
  return t.texels[v * t.width + u];
}

// The pixel value of a fragment of colour (r, g, b) in fixed point, modulated by texel when
// textured: each channel rounded to the nearest of its 32 or 64 levels.
uint16_t pack(int32_t r, int32_t g, int32_t b) {
  const uint32_t r5 = (static_cast<uint32_t>(r) * 31 + 32768) >> 16;
  const uint32_t g6 = (static_cast<uint32_t>(g) * 63 + 32768) >> 16;
  const uint32_t b5 = (static_cast<uint32_t>(b) * 31 + 32768) >> 16;
  return static_cast<uint16_t>((r5 << 11) | (g6 << 5) | b5);
}
uint16_t packModulated(int32_t r, int32_t g, int32_t b, uint16_t texel) {
  const uint32_t r5 = (static_cast<uint32_t>(r) * (texel >> 11) + 32768) >> 16;
  const uint32_t g6 = (static_cast<uint32_t>(g) * ((texel >> 5) & 63) + 32768) >> 16;
  const uint32_t b5 = (static_cast<uint32_t>(b) * (texel & 31) + 32768) >> 16;
  return static_cast<uint16_t>((r5 << 11) | (g6 << 5) | b5);
}

// Writes one fragment at (x, y) after the alpha and depth tests; colours are fixed point.
void fragment(const FragmentState& s, bool alphaTest, int32_t x, int32_t y, int32_t z, const int32_t* colour, float sc,
              float tc) {
  ENGINE_ASSERT(x >= 0 && x < s.width && y >= 0 && y < s.height, "fragments lie inside the frame");
  if (alphaTest && !compare(s.alphaFunc, clampColour(colour[3]), s.alphaRef)) return;
  const int32_t offset = y * s.width + x;
  if (s.depthTest) {
    const int32_t depth = std::clamp(z, 0, kDepthMax) >> kDepthFractionBits;
    if (!compare(s.depthFunc, depth, s.depth[offset])) return;
    s.depth[offset] = static_cast<uint16_t>(depth);
  }
  const int32_t r = clampColour(colour[0]), g = clampColour(colour[1]), b = clampColour(colour[2]);
  s.colour[offset] = s.texture != nullptr ? packModulated(r, g, b, sample(*s.texture, sc, tc)) : pack(r, g, b);
}

void fixedColour(const float* colour, int32_t* out) {
  for (int k = 0; k < 4; ++k) out[k] = toFixed(colour[k] * kColourOne);
}

// One edge of a triangle as an edge function over subpixel positions: inside where value >= 0.
struct Edge {
  int64_t stepX, stepY;  // change per pixel along x and y
  int64_t value;         // at the first pixel centre of the current row
};

inline Edge makeEdge(const WindowVertex& p, const WindowVertex& q, int32_t x0, int32_t y0) {
  const int64_t dx = static_cast<int64_t>(q.x) - p.x, dy = static_cast<int64_t>(q.y) - p.y;
  const int64_t px = static_cast<int64_t>(x0) * kSubpixels + kSubpixels / 2 - p.x;
  const int64_t py = static_cast<int64_t>(y0) * kSubpixels + kSubpixels / 2 - p.y;
  // Pixel centres exactly on an edge belong to the triangle when the edge is a top or left one.
  const bool topLeft = dy > 0 || (dy == 0 && dx < 0);
  Edge e;
  e.stepX = dy * kSubpixels;
  e.stepY = -dx * kSubpixels;
  e.value = px * dy - py * dx - (topLeft ? 0 : 1);
  return e;
}

// A linear function over the triangle: value at (x0 + 0.5, y0 + 0.5) and change per pixel.
struct Plane {
  float atOrigin, perX, perY;
};

// Four lanes of single-precision or 32-bit values, for the depth and colour planes of the common
// triangle: one instruction works on all four where the target has vector registers, and every
// lane gets exactly the operations, in the order, of the one-value arithmetic above (a target
// without vectors does them one lane after another), so the results are the same bits.
using Float4 = float __attribute__((vector_size(16)));
using Int4 = int32_t __attribute__((vector_size(16)));
using Unsigned4 = uint32_t __attribute__((vector_size(16)));

// Lane by lane: when where is all ones, a, otherwise b.
inline Int4 select(Int4 where, Int4 a, Int4 b) { return (a & where) | (b & ~where); }
inline Float4 select(Int4 where, Float4 a, Float4 b) {
  return reinterpret_cast<Float4>(select(where, reinterpret_cast<Int4>(a), reinterpret_cast<Int4>(b)));
}

// toFixed of each lane.
inline Int4 toFixed(Float4 v) {
  const Float4 low = {-2147483520.0f, -2147483520.0f, -2147483520.0f, -2147483520.0f};
  const Float4 high = {2147483520.0f, 2147483520.0f, 2147483520.0f, 2147483520.0f};
  const Int4 aboveLow = v > low;  // false for NaN as well
  const Int4 aboveHigh = v > high;
  const Float4 rounded = select(v < 0, v - 0.5f, v + 0.5f);
  // Lanes outside the range are converted from zero (their result is replaced below), so that no
  // conversion leaves the range of int32.
  const Float4 inRange = select(aboveLow & ~aboveHigh, rounded, Float4{});
  const Int4 converted = __builtin_convertvector(inRange, Int4);
  const Int4 highest = {2147483647, 2147483647, 2147483647, 2147483647};
  const Int4 lowest = {-2147483647, -2147483647, -2147483647, -2147483647};
  return select(aboveHigh, highest, select(aboveLow, converted, lowest));
}

// Four 16-bit pixels or depths as they lie in a row; a mask seen as two 64-bit halves.
using Short4 = uint16_t __attribute__((vector_size(8)));
using Wide2 = uint64_t __attribute__((vector_size(16)));

// v in every lane.
inline Int4 broadcast(int32_t v) { return Int4{v, v, v, v}; }
inline Unsigned4 broadcast(uint32_t v) { return Unsigned4{v, v, v, v}; }
// True when some lane of a mask (all ones or zero per lane) is set.
inline bool anyLane(Int4 mask) {
  const Wide2 halves = reinterpret_cast<Wide2>(mask);
  return (halves[0] | halves[1]) != 0;
}
// Each lane clamped to 0 ... high.
inline Int4 clampLanes(Int4 v, int32_t high) {
  v = v & ~(v >> 31);                     // negative lanes to zero
  const Int4 over = v - broadcast(high);  // no overflow: v >= 0, high > 0
  return v - (over & ~(over >> 31));      // less what lies above high
}

// {0, s, 2s, 3s} for the s in every lane of steps: each lane's value at the four pixels of a quad,
// in the wrapping arithmetic of the interpolators.
inline Unsigned4 laneMultiples(Unsigned4 steps) {
  const Unsigned4 odd = {0, ~0u, 0, ~0u}, high = {0, 0, ~0u, ~0u};
  return (steps & odd) + ((steps + steps) & high);
}

// The pixel values of four fragments of colour (r, g, b), as pack does for one.
inline Int4 packLanes(Int4 r, Int4 g, Int4 b) {
  const Int4 half = broadcast(32768);
  const Int4 r5 = ((r << 5) - r + half) >> 16;
  const Int4 g6 = ((g << 6) - g + half) >> 16;
  const Int4 b5 = ((b << 5) - b + half) >> 16;
  return (r5 << 11) | (g6 << 5) | b5;
}

// One fragment of fillLinearLess at pixel x of a row: values holds depth and colour.
template <bool kClamp>
inline void linearLessFragment(uint16_t* pixelRow, uint16_t* depthRow, int32_t x, Unsigned4 values) {
  if (kClamp) {
    const int32_t z = static_cast<int32_t>(values[0]);
    const int32_t depth =
        static_cast<int32_t>(static_cast<uint32_t>(std::clamp(z, 0, kDepthMax)) >> kDepthFractionBits);
    if (depth < depthRow[x]) {
      depthRow[x] = static_cast<uint16_t>(depth);
      pixelRow[x] = pack(clampColour(static_cast<int32_t>(values[1])), clampColour(static_cast<int32_t>(values[2])),
                         clampColour(static_cast<int32_t>(values[3])));
    }
  } else {
    const uint32_t depth = values[0] >> kDepthFractionBits;
    if (depth < depthRow[x]) {
      depthRow[x] = static_cast<uint16_t>(depth);
      pixelRow[x] =
          pack(static_cast<int32_t>(values[1]), static_cast<int32_t>(values[2]), static_cast<int32_t>(values[3]));
    }
  }
}

// The rows of fillLinearLess: row holds depth and colour at pixel (x0, y0), step and stepY their
// changes per pixel along x and y; kClamp clamps them into range at each fragment.
template <bool kClamp>
void fillLinearLessRows(const FragmentState& s, const WindowVertex& a, const WindowVertex& b, const WindowVertex& c,
                        int32_t x0, int32_t x1, int32_t y0, int32_t y1, Unsigned4 row, Unsigned4 step,
                        Unsigned4 stepY) {
  Edge e0 = makeEdge(b, c, x0, y0), e1 = makeEdge(c, a, x0, y0), e2 = makeEdge(a, b, x0, y0);
  uint16_t* pixelRow = s.colour + static_cast<std::ptrdiff_t>(y0) * s.width;
  uint16_t* depthRow = s.depth + static_cast<std::ptrdiff_t>(y0) * s.width;
  for (int32_t y = y0; y <= y1; ++y, pixelRow += s.width, depthRow += s.width) {
    int64_t v0 = e0.value, v1 = e1.value, v2 = e2.value;
    int32_t x = x0;
    // Skip to the first pixel inside; the inside pixels of a row are one run.
    while (x <= x1 && (v0 | v1 | v2) < 0) {
      v0 += e0.stepX;
      v1 += e1.stepX;
      v2 += e2.stepX;
      ++x;
    }
    if (x <= x1) {
      ENGINE_ASSERT(y >= 0 && y < s.height && x >= 0, "triangle rows and runs are clipped to the frame");
      Unsigned4 values = row + static_cast<uint32_t>(x - x0) * step;
      do {
        linearLessFragment<kClamp>(pixelRow, depthRow, x, values);
        v0 += e0.stepX;
        v1 += e1.stepX;
        v2 += e2.stepX;
        values += step;
        ++x;
      } while (x <= x1 && (v0 | v1 | v2) >= 0);
    }
    e0.value += e0.stepY;
    e1.value += e1.stepY;
    e2.value += e2.stepY;
    row += stepY;
  }
}

// The rows of fillLinearLess four pixels at a time, for triangles whose edge functions stay within
// 32 bits over the bounding box (all but the largest): every pixel of the box is tested against the
// edges, so a row costs no search for where its run begins and ends, and no branch depends on a
// single pixel. Pixels, depths and colours are those of fillLinearLessRows.
void fillLinearLessQuads(const FragmentState& s, const Edge (&edges)[3], int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                         Unsigned4 row, Unsigned4 step, Unsigned4 stepY) {
  const Int4 lanes = {0, 1, 2, 3};
  Int4 edgeLanes[3], edgeQuad[3];
  int32_t edgeRow[3], edgeDown[3];
  for (int k = 0; k < 3; ++k) {
    const auto stepX = static_cast<int32_t>(edges[k].stepX);
    edgeLanes[k] = reinterpret_cast<Int4>(laneMultiples(broadcast(static_cast<uint32_t>(stepX))));
    edgeQuad[k] = broadcast(4 * stepX);
    edgeRow[k] = static_cast<int32_t>(edges[k].value);
    edgeDown[k] = static_cast<int32_t>(edges[k].stepY);
  }
  Unsigned4 valueLanes[4], valueQuad[4];
  for (int k = 0; k < 4; ++k) {
    valueLanes[k] = laneMultiples(broadcast(step[k]));
    valueQuad[k] = broadcast(4 * step[k]);
  }
  uint16_t* pixelRow = s.colour + static_cast<std::ptrdiff_t>(y0) * s.width;
  uint16_t* depthRow = s.depth + static_cast<std::ptrdiff_t>(y0) * s.width;
  for (int32_t y = y0; y <= y1; ++y, pixelRow += s.width, depthRow += s.width) {
    Int4 e0 = broadcast(edgeRow[0]) + edgeLanes[0];
    Int4 e1 = broadcast(edgeRow[1]) + edgeLanes[1];
    Int4 e2 = broadcast(edgeRow[2]) + edgeLanes[2];
    Unsigned4 depthValues = broadcast(row[0]) + valueLanes[0];
    Unsigned4 reds = broadcast(row[1]) + valueLanes[1];
    Unsigned4 greens = broadcast(row[2]) + valueLanes[2];
    Unsigned4 blues = broadcast(row[3]) + valueLanes[3];
    for (int32_t x = x0; x <= x1; x += 4) {
      const Int4 inside = ((e0 | e1 | e2) >= 0) & (lanes <= broadcast(x1 - x));
      if (anyLane(inside)) {
        if (x + 3 < s.width) {
          const Int4 depth = clampLanes(reinterpret_cast<Int4>(depthValues), kDepthMax) >> kDepthFractionBits;
          Short4 storedDepth;
          std::memcpy(&storedDepth, depthRow + x, sizeof storedDepth);
          const Int4 oldDepth = __builtin_convertvector(storedDepth, Int4);
          const Int4 pass = inside & (depth < oldDepth);
          if (anyLane(pass)) {
            const Short4 newDepth = __builtin_convertvector(select(pass, depth, oldDepth), Short4);
            std::memcpy(depthRow + x, &newDepth, sizeof newDepth);
            const Int4 r = clampLanes(reinterpret_cast<Int4>(reds), 1 << kColourBits);
            const Int4 g = clampLanes(reinterpret_cast<Int4>(greens), 1 << kColourBits);
            const Int4 b = clampLanes(reinterpret_cast<Int4>(blues), 1 << kColourBits);
            Short4 storedPixels;
            std::memcpy(&storedPixels, pixelRow + x, sizeof storedPixels);
            const Int4 pixels = select(pass, packLanes(r, g, b), __builtin_convertvector(storedPixels, Int4));
            const Short4 newPixels = __builtin_convertvector(pixels, Short4);
            std::memcpy(pixelRow + x, &newPixels, sizeof newPixels);
          }
        } else {
          // The last pixels of the frame's row: one at a time, so nothing past the row is read.
          for (int l = 0; l < 4; ++l)
            if (inside[l] != 0)
              linearLessFragment<true>(pixelRow, depthRow, x + l,
                                       Unsigned4{depthValues[l], reds[l], greens[l], blues[l]});
        }
      }
      e0 += edgeQuad[0];
      e1 += edgeQuad[1];
      e2 += edgeQuad[2];
      depthValues += valueQuad[0];
      reds += valueQuad[1];
      greens += valueQuad[2];
      blues += valueQuad[3];
    }
    for (int k = 0; k < 3; ++k) edgeRow[k] += edgeDown[k];
    row += stepY;
  }
}

// The common case of lit models: depth test less, no texture, no alpha test, colours linear in the
// window (smooth) or the provoking vertex's (flat). Depth and the three colour channels are the
// four lanes of one plane, set up and stepped together; the result is that of fillTriangle.
template <bool kSmooth>
void fillLinearLess(const FragmentState& s, const WindowVertex& a, const WindowVertex& b, const WindowVertex& c,
                    const float* flat, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
  const float ex1 = static_cast<float>(b.x - a.x), ey1 = static_cast<float>(b.y - a.y);
  const float ex2 = static_cast<float>(c.x - a.x), ey2 = static_cast<float>(c.y - a.y);
  const float det = ex1 * ey2 - ex2 * ey1;
  const float invDet = 1.0f / det;
  constexpr int32_t kHalfSubpixels = kSubpixels / 2;
  const float originX = static_cast<float>(x0 * kSubpixels + kHalfSubpixels - a.x);
  const float originY = static_cast<float>(y0 * kSubpixels + kHalfSubpixels - a.y);
  const Float4 scale = {kDepthScale, kColourOne, kColourOne, kColourOne};
  const Float4 fa = Float4{a.z, a.colour[0], a.colour[1], a.colour[2]} * scale;
  const Float4 fb = Float4{b.z, b.colour[0], b.colour[1], b.colour[2]} * scale;
  const Float4 fc = Float4{c.z, c.colour[0], c.colour[1], c.colour[2]} * scale;
  const Float4 d1 = fb - fa, d2 = fc - fa;
  const Float4 perX = (d1 * ey2 - d2 * ey1) * invDet;
  const Float4 perY = (d2 * ex1 - d1 * ex2) * invDet;
  const Float4 atOrigin = fa + perX * originX + perY * originY;
  Unsigned4 step = reinterpret_cast<Unsigned4>(toFixed(perX * static_cast<float>(kSubpixels)));
  Unsigned4 stepY = reinterpret_cast<Unsigned4>(toFixed(perY * static_cast<float>(kSubpixels)));
  Unsigned4 row = reinterpret_cast<Unsigned4>(toFixed(atOrigin));
  if (!kSmooth) {
    // The provoking vertex's colour everywhere.
    int32_t colour[4];
    fixedColour(flat, colour);
    for (int k = 1; k < 4; ++k) {
      row[k] = static_cast<uint32_t>(colour[k - 1]);
      step[k] = stepY[k] = 0;
    }
  }

  // A triangle at most 64 pixels across (before clipping to the frame) has edge functions far
  // within 32 bits over its box: four pixels at a time.
  constexpr int32_t kQuadLimit = 64 * kSubpixels;
  if (max3(a.x, b.x, c.x) - min3(a.x, b.x, c.x) <= kQuadLimit &&
      max3(a.y, b.y, c.y) - min3(a.y, b.y, c.y) <= kQuadLimit) {
    const Edge edges[3] = {makeEdge(b, c, x0, y0), makeEdge(c, a, x0, y0), makeEdge(a, b, x0, y0)};
    fillLinearLessQuads(s, edges, x0, x1, y0, y1, row, step, stepY);
    return;
  }
  // Within the bounding box every lane is a linear function of the pixel, so when its values at the
  // four corners lie in range (as they do but for steep or slim triangles) so do all others, and
  // the fragments need no clamping.
  bool inRange = true;
  for (int k = 0; k < 4; ++k) {
    const int64_t across = static_cast<int64_t>(x1 - x0) * static_cast<int32_t>(step[k]);
    const int64_t down = static_cast<int64_t>(y1 - y0) * static_cast<int32_t>(stepY[k]);
    const int64_t at = static_cast<int32_t>(row[k]);
    const int64_t lowest = at + std::min<int64_t>(across, 0) + std::min<int64_t>(down, 0);
    const int64_t highest = at + std::max<int64_t>(across, 0) + std::max<int64_t>(down, 0);
    inRange = inRange && lowest >= 0 && highest <= (k == 0 ? kDepthMax : 1 << kColourBits);
  }
  if (inRange)
    fillLinearLessRows<false>(s, a, b, c, x0, x1, y0, y1, row, step, stepY);
  else
    fillLinearLessRows<true>(s, a, b, c, x0, x1, y0, y1, row, step, stepY);
}

// kPerspective: colours (when smooth) and texture coordinates are interpolated with perspective
// correction, through 1/w at every pixel; otherwise colours are linear in the window. kAlpha:
// the alpha test is on (alpha is interpolated for it). kLessDepth: the common case of lit models,
// depth test less, no texture and no alpha test, written without the general fragment stage.
template <bool kTextured, bool kSmooth, bool kPerspective, bool kAlpha, bool kLessDepth>
void fillTriangle(const FragmentState& s, const WindowVertex& a, const WindowVertex& b, const WindowVertex& c,
                  const float* flat, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
  // Gradients per subpixel from the snapped positions.
  const float ex1 = static_cast<float>(b.x - a.x), ey1 = static_cast<float>(b.y - a.y);
  const float ex2 = static_cast<float>(c.x - a.x), ey2 = static_cast<float>(c.y - a.y);
  const float det = ex1 * ey2 - ex2 * ey1;
  const float invDet = 1.0f / det;
  constexpr int32_t kHalfSubpixels = kSubpixels / 2;  // pixel centres
  const float originX = static_cast<float>(x0 * kSubpixels + kHalfSubpixels - a.x);
  const float originY = static_cast<float>(y0 * kSubpixels + kHalfSubpixels - a.y);
  const auto plane = [&](float fa, float fb, float fc) {
    const float d1 = fb - fa, d2 = fc - fa;
    const float perX = (d1 * ey2 - d2 * ey1) * invDet;
    const float perY = (d2 * ex1 - d1 * ex2) * invDet;
    Plane p;
    p.atOrigin = fa + perX * originX + perY * originY;
    p.perX = perX * static_cast<float>(kSubpixels);
    p.perY = perY * static_cast<float>(kSubpixels);
    return p;
  };
  const Plane zPlane = plane(a.z * kDepthScale, b.z * kDepthScale, c.z * kDepthScale);
  const int32_t zStep = toFixed(zPlane.perX), zStepY = toFixed(zPlane.perY);
  // Depth and linear colours at the first pixel of each row, stepped in fixed point.
  uint32_t zRow = static_cast<uint32_t>(toFixed(zPlane.atOrigin));
  Plane colourPlanes[4];
  int32_t colourSteps[4] = {}, colourStepsY[4] = {};
  uint32_t colourRow[4] = {};
  int32_t flatColour[4] = {};
  if (!kSmooth) fixedColour(flat, flatColour);
  // Alpha is needed only for the alpha test.
  constexpr int kChannels = kAlpha ? 4 : 3;
  if (kSmooth && kPerspective) {
    for (int k = 0; k < kChannels; ++k)
      colourPlanes[k] = plane(a.colour[k] * a.invW, b.colour[k] * b.invW, c.colour[k] * c.invW);
  } else if (kSmooth) {
    for (int k = 0; k < kChannels; ++k) {
      colourPlanes[k] = plane(a.colour[k] * kColourOne, b.colour[k] * kColourOne, c.colour[k] * kColourOne);
      colourSteps[k] = toFixed(colourPlanes[k].perX);
      colourStepsY[k] = toFixed(colourPlanes[k].perY);
      colourRow[k] = static_cast<uint32_t>(toFixed(colourPlanes[k].atOrigin));
    }
  }
  Plane wPlane{}, sPlane{}, tPlane{};
  if (kPerspective) wPlane = plane(a.invW, b.invW, c.invW);
  if (kTextured) {
    sPlane = plane(a.tex[0] * a.invW, b.tex[0] * b.invW, c.tex[0] * c.invW);
    tPlane = plane(a.tex[1] * a.invW, b.tex[1] * b.invW, c.tex[1] * c.invW);
  }

  Edge e0 = makeEdge(b, c, x0, y0), e1 = makeEdge(c, a, x0, y0), e2 = makeEdge(a, b, x0, y0);
  for (int32_t y = y0; y <= y1; ++y) {
    int64_t v0 = e0.value, v1 = e1.value, v2 = e2.value;
    int32_t x = x0;
    // Skip to the first pixel inside; the inside pixels of a row are one run.
    while (x <= x1 && (v0 | v1 | v2) < 0) {
      v0 += e0.stepX;
      v1 += e1.stepX;
      v2 += e2.stepX;
      ++x;
    }
    if (x <= x1) {
      const float rowY = static_cast<float>(y - y0), runX = static_cast<float>(x - x0);
      const uint32_t run = static_cast<uint32_t>(x - x0);
      int32_t z = static_cast<int32_t>(zRow + run * static_cast<uint32_t>(zStep));
      int32_t colour[4] = {0, 0, 0, 1 << kColourBits};
      float colourW[4] = {};
      if (kSmooth && kPerspective) {
        for (int k = 0; k < kChannels; ++k)
          colourW[k] = colourPlanes[k].atOrigin + colourPlanes[k].perY * rowY + colourPlanes[k].perX * runX;
      } else if (kSmooth) {
        for (int k = 0; k < kChannels; ++k)
          colour[k] = static_cast<int32_t>(colourRow[k] + run * static_cast<uint32_t>(colourSteps[k]));
      } else {
        std::memcpy(colour, flatColour, sizeof colour);
      }
      float w = 0, sw = 0, tw = 0;
      if (kPerspective) w = wPlane.atOrigin + wPlane.perY * rowY + wPlane.perX * runX;
      if (kTextured) {
        sw = sPlane.atOrigin + sPlane.perY * rowY + sPlane.perX * runX;
        tw = tPlane.atOrigin + tPlane.perY * rowY + tPlane.perX * runX;
      }
      ENGINE_ASSERT(y >= 0 && y < s.height && x >= 0, "triangle rows and runs are clipped to the frame");
      uint16_t* pixel = s.colour + static_cast<std::ptrdiff_t>(y) * s.width;
      uint16_t* depth = kLessDepth ? s.depth + static_cast<std::ptrdiff_t>(y) * s.width : nullptr;
      while (x <= x1 && (v0 | v1 | v2) >= 0) {
        float invW = 0;
        if (kPerspective) invW = w != 0 ? 1.0f / w : 0.0f;
        if (kSmooth && kPerspective)
          for (int k = 0; k < kChannels; ++k) colour[k] = toFixed(colourW[k] * invW * kColourOne);
        if (kLessDepth) {
          // The common case of lit models: depth less, no texture, no alpha test.
          const int32_t d =
              static_cast<int32_t>(static_cast<uint32_t>(std::clamp(z, 0, kDepthMax)) >> kDepthFractionBits);
          if (d < depth[x]) {
            depth[x] = static_cast<uint16_t>(d);
            pixel[x] = pack(clampColour(colour[0]), clampColour(colour[1]), clampColour(colour[2]));
          }
        } else if (kTextured) {
          fragment(s, kAlpha, x, y, z, colour, sw * invW, tw * invW);
        } else {
          fragment(s, kAlpha, x, y, z, colour, 0, 0);
        }
        v0 += e0.stepX;
        v1 += e1.stepX;
        v2 += e2.stepX;
        z = static_cast<int32_t>(static_cast<uint32_t>(z) + static_cast<uint32_t>(zStep));
        if (kSmooth && kPerspective) {
          for (int k = 0; k < kChannels; ++k) colourW[k] = colourW[k] + colourPlanes[k].perX;
        } else if (kSmooth) {
          for (int k = 0; k < kChannels; ++k)
            colour[k] = static_cast<int32_t>(static_cast<uint32_t>(colour[k]) + static_cast<uint32_t>(colourSteps[k]));
        }
        if (kPerspective) w = w + wPlane.perX;
        if (kTextured) {
          sw = sw + sPlane.perX;
          tw = tw + tPlane.perX;
        }
        ++x;
      }
    }
    e0.value += e0.stepY;
    e1.value += e1.stepY;
    e2.value += e2.stepY;
    zRow += static_cast<uint32_t>(zStepY);
    if (kSmooth && !kPerspective)
      for (int k = 0; k < kChannels; ++k) colourRow[k] += static_cast<uint32_t>(colourStepsY[k]);
  }
}

// The fill for the alpha test and depth mode of one triangle.
template <bool kTextured, bool kSmooth, bool kPerspective>
void fill(bool alphaTest, bool lessDepth, const FragmentState& s, const WindowVertex& a, const WindowVertex& b,
          const WindowVertex& c, const float* flat, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
  if (alphaTest)
    fillTriangle<kTextured, kSmooth, kPerspective, true, false>(s, a, b, c, flat, x0, x1, y0, y1);
  else if (!kTextured && !kPerspective && lessDepth)
    fillLinearLess<kSmooth>(s, a, b, c, flat, x0, x1, y0, y1);
  else if (!kTextured && lessDepth)
    fillTriangle<kTextured, kSmooth, kPerspective, false, !kTextured>(s, a, b, c, flat, x0, x1, y0, y1);
  else
    fillTriangle<kTextured, kSmooth, kPerspective, false, false>(s, a, b, c, flat, x0, x1, y0, y1);
}

}  // namespace

void drawTriangle(const FragmentState& s, const WindowVertex& a, const WindowVertex& b0, const WindowVertex& c0,
                  const float* flat) {
  if (s.colour == nullptr) return;
  const int64_t area = (static_cast<int64_t>(b0.x) - a.x) * (static_cast<int64_t>(c0.y) - a.y) -
                       (static_cast<int64_t>(b0.y) - a.y) * (static_cast<int64_t>(c0.x) - a.x);
  if (area == 0) return;
  // The frame's y runs down, GL's window y up: a positive area here is clockwise for GL.
  const bool front = (area < 0) == s.frontIsCounterClockwise;
  if (front ? s.cullFront : s.cullBack) return;
  // The edge functions are positive inside for a negative area: swap the last two otherwise.
  const WindowVertex& b = area > 0 ? c0 : b0;
  const WindowVertex& c = area > 0 ? b0 : c0;

  // Pixels whose centres lie in the triangle's bounding box, inside the frame.
  const int32_t minX = min3(a.x, b.x, c.x), maxX = max3(a.x, b.x, c.x);
  const int32_t minY = min3(a.y, b.y, c.y), maxY = max3(a.y, b.y, c.y);
  const int64_t half = kSubpixels / 2;
  const int32_t x0 = static_cast<int32_t>(std::max<int64_t>(0, ceilDiv(minX - half)));
  const int32_t x1 = static_cast<int32_t>(std::min<int64_t>(s.width - 1, floorDiv(maxX - half)));
  const int32_t y0 = static_cast<int32_t>(std::max<int64_t>(0, ceilDiv(minY - half)));
  const int32_t y1 = static_cast<int32_t>(std::min<int64_t>(s.height - 1, floorDiv(maxY - half)));
  if (x0 > x1 || y0 > y1) return;
  if (s.depthTest) ENGINE_ASSERT(s.depth != nullptr, "a depth test has a depth buffer");
  // An alpha test that every fragment of the triangle passes is left out, and one that none passes
  // drops the triangle: alpha lies between the vertices' alphas, and these tests pass on one side
  // of the reference.
  bool alphaTest = s.alphaTest;
  if (s.alphaTest && s.alphaFunc != GL_EQUAL && s.alphaFunc != GL_NOTEQUAL) {
    const float minAlpha = s.smooth ? min3(a.colour[3], b.colour[3], c.colour[3]) : flat[3];
    const float maxAlpha = s.smooth ? max3(a.colour[3], b.colour[3], c.colour[3]) : flat[3];
    const auto fixedAlpha = [](float v) { return std::clamp(toFixed(v * kColourOne), 0, 1 << kColourBits); };
    const bool low = compare(s.alphaFunc, fixedAlpha(minAlpha), s.alphaRef);
    const bool high = compare(s.alphaFunc, fixedAlpha(maxAlpha), s.alphaRef);
    if (!low && !high) return;
    if (low && high) alphaTest = false;
  }
  // Smooth colours need perspective correction where depth changes across the triangle: where 1/w
  // varies by more than 1/64, linear colours could be a level off.
  const float minInvW = min3(a.invW, b.invW, c.invW), maxInvW = max3(a.invW, b.invW, c.invW);
  const bool slanted = maxInvW - minInvW > minInvW * (1.0f / 64.0f);
  const bool lessDepth = s.depthTest && s.depthFunc == GL_LESS && !alphaTest;
  if (s.texture != nullptr) {
    if (s.smooth)
      fill<true, true, true>(alphaTest, false, s, a, b, c, flat, x0, x1, y0, y1);
    else
      fill<true, false, true>(alphaTest, false, s, a, b, c, flat, x0, x1, y0, y1);
  } else if (s.smooth) {
    if (slanted)
      fill<false, true, true>(alphaTest, lessDepth, s, a, b, c, flat, x0, x1, y0, y1);
    else
      fill<false, true, false>(alphaTest, lessDepth, s, a, b, c, flat, x0, x1, y0, y1);
  } else {
    fill<false, false, false>(alphaTest, lessDepth, s, a, b, c, flat, x0, x1, y0, y1);
  }
}

void drawLine(const FragmentState& s, const WindowVertex& a, const WindowVertex& b, const float* flat) {
  if (s.colour == nullptr) return;
  const int64_t dx = static_cast<int64_t>(b.x) - a.x, dy = static_cast<int64_t>(b.y) - a.y;
  if (dx == 0 && dy == 0) return;
  const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
  // Walk the major axis from the lower end: pixel centres in [start, end) of it.
  const WindowVertex& p = (xMajor ? dx : dy) >= 0 ? a : b;
  const WindowVertex& q = (xMajor ? dx : dy) >= 0 ? b : a;
  const int64_t pMajor = xMajor ? p.x : p.y, qMajor = xMajor ? q.x : q.y;
  const int64_t pMinor = xMajor ? p.y : p.x, qMinor = xMajor ? q.y : q.x;
  const int64_t half = kSubpixels / 2;
  const int64_t limit = xMajor ? s.width : s.height, minorLimit = xMajor ? s.height : s.width;
  const int64_t start = std::max<int64_t>(0, ceilDiv(pMajor - half));
  const int64_t end = std::min<int64_t>(limit, ceilDiv(qMajor - half));
  const float length = static_cast<float>(qMajor - pMajor);
  int32_t colour[4];
  fixedColour(flat, colour);
  const float sc = p.tex[0], tc = p.tex[1];
  for (int64_t i = start; i < end; ++i) {
    const float t = static_cast<float>(i * kSubpixels + half - pMajor) / length;
    const float minor = static_cast<float>(pMinor) + t * static_cast<float>(qMinor - pMinor);
    // The pixel the line passes through; exactly between two pixels, the one GL's window
    // coordinates count lower (left, or lower in GL's upward y, which is further down the frame).
    const float inPixels = minor / static_cast<float>(kSubpixels);
    const int64_t centre =
        xMajor ? static_cast<int64_t>(std::floor(inPixels)) : static_cast<int64_t>(std::ceil(inPixels)) - 1;
    const int32_t z = toFixed((p.z + t * (q.z - p.z)) * kDepthScale);
    if (s.smooth)
      for (int k = 0; k < 4; ++k) colour[k] = toFixed((p.colour[k] + t * (q.colour[k] - p.colour[k])) * kColourOne);
    // The width spreads across the minor axis.
    const int64_t first = centre - (s.lineWidth - 1) / 2;
    for (int64_t m = std::max<int64_t>(0, first); m < std::min<int64_t>(minorLimit, first + s.lineWidth); ++m) {
      const int32_t x = static_cast<int32_t>(xMajor ? i : m), y = static_cast<int32_t>(xMajor ? m : i);
      fragment(s, s.alphaTest, x, y, z, colour, sc, tc);
    }
  }
}

void drawPoint(const FragmentState& s, const WindowVertex& a) {
  if (s.colour == nullptr) return;
  int32_t colour[4];
  fixedColour(a.colour, colour);
  const int32_t z = toFixed(a.z * kDepthScale);
  const int64_t size = s.pointSize;
  const int64_t left = floorDiv(a.x - (size - 1) * (kSubpixels / 2));
  const int64_t top = floorDiv(a.y - (size - 1) * (kSubpixels / 2));
  for (int64_t y = std::max<int64_t>(0, top); y < std::min<int64_t>(s.height, top + size); ++y)
    for (int64_t x = std::max<int64_t>(0, left); x < std::min<int64_t>(s.width, left + size); ++x)
      fragment(s, s.alphaTest, static_cast<int32_t>(x), static_cast<int32_t>(y), z, colour, a.tex[0], a.tex[1]);
}

void clearDepth(const FragmentState& s, uint16_t value) {
  if (s.depth == nullptr) return;
  std::fill(s.depth, s.depth + static_cast<std::ptrdiff_t>(s.width) * s.height, value);
}

void clearColour(const FragmentState& s, uint16_t value) {
  if (s.colour == nullptr) return;
  std::fill(s.colour, s.colour + static_cast<std::ptrdiff_t>(s.width) * s.height, value);
}

}  // namespace raster
