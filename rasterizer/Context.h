// The rasterizer's internal records (matrices, textures, lights, processed and window vertices,
// the fragment state of a draw) and its scan conversion of clipped primitives into pixels
// (Raster.cpp). The context that holds the state is in ContextState.h.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "rasterizer/Gl.h"

namespace raster {

inline constexpr int kStackDepth = 32;
inline constexpr int kLightCount = 8;
inline constexpr int kMaxTextureSide = 256;
// Window coordinates are snapped to 1/16 pixel.
inline constexpr int kSubpixelBits = 4;
inline constexpr int kSubpixels = 1 << kSubpixelBits;
// Fixed-point colour and alpha: 1.0 is 1 << 16.
inline constexpr int kColourBits = 16;
// Fixed-point depth: the 16-bit depth value with 14 fraction bits.
inline constexpr int kDepthFractionBits = 14;

struct Matrix {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

struct Texture {
  uint16_t* texels = nullptr;
  void (*release)(void*) = nullptr;
  int32_t width = 0, height = 0;  // powers of two; 0 while the texture has no image
  GLenum wrapS = GL_REPEAT, wrapT = GL_REPEAT;
  GLenum minFilter = 0x2702, magFilter = 0x2601;  // GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR
};

struct Light {
  float ambient[4] = {0, 0, 0, 1};
  float diffuse[4] = {0, 0, 0, 1};
  float specular[4] = {0, 0, 0, 1};
  float position[4] = {0, 0, 1, 0};  // eye coordinates
  float spotDirection[3] = {0, 0, -1};
  float spotExponent = 0, spotCutoff = 180, spotCosCutoff = -1;
  float attenuation[3] = {1, 0, 0};
};

struct Material {
  float ambient[4] = {0.2f, 0.2f, 0.2f, 1};
  float diffuse[4] = {0.8f, 0.8f, 0.8f, 1};
  float specular[4] = {0, 0, 0, 1};
  float emission[4] = {0, 0, 0, 1};
};

struct ClientArray {
  bool enabled = false;
  int32_t size = 0;
  GLenum type = GL_FLOAT;
  int32_t stride = 0;
  const uint8_t* data = nullptr;
};

// A vertex after transformation and lighting: clip coordinates, colour (0 ... 1) and texture
// coordinates.
struct Vertex {
  float clip[4];
  float colour[4];
  float tex[2];
};

// A vertex in the window, ready for scan conversion: position snapped to 1/16 pixel in the frame's
// orientation (row 0 at the top), window depth 0 ... 1, 1/w and colour and texture coordinates.
struct WindowVertex {
  int32_t x, y;
  float z, invW;
  float colour[4];
  float tex[2];
};

// What the fragment stage needs, fixed for the primitives of one draw call.
struct FragmentState {
  uint16_t* colour = nullptr;
  uint16_t* depth = nullptr;
  int32_t width = 0, height = 0;
  bool depthTest = false;
  GLenum depthFunc = GL_LESS;
  bool alphaTest = false;
  GLenum alphaFunc = GL_ALWAYS;
  int32_t alphaRef = 0;  // fixed point
  bool smooth = true;
  const Texture* texture = nullptr;  // null when texturing is off or the texture is incomplete
  bool cullFront = false, cullBack = false;
  bool frontIsCounterClockwise = true;
  int32_t pointSize = 1, lineWidth = 1;
};

// The largest whole number not above v, as std::floor, for callers that convert it to an integer
// (a negative zero comes back as zero): a few integer instructions where the floor would otherwise
// be a library call on targets without a rounding instruction.
inline float floorToWhole(float v) {
  // NaN, infinities and magnitudes from 2^23 up are whole already.
  if (!(v > -8388608.0f && v < 8388608.0f)) return v;
  const float truncated = static_cast<float>(static_cast<int32_t>(v));
  return truncated > v ? truncated - 1.0f : truncated;
}

// Scan conversion (Raster.cpp). Vertices in the frame's orientation; flat is the provoking
// vertex's colour for flat shading.
void drawTriangle(const FragmentState& state, const WindowVertex& a, const WindowVertex& b, const WindowVertex& c,
                  const float* flat);
void drawLine(const FragmentState& state, const WindowVertex& a, const WindowVertex& b, const float* flat);
void drawPoint(const FragmentState& state, const WindowVertex& a);
void clearDepth(const FragmentState& state, uint16_t value);
void clearColour(const FragmentState& state, uint16_t value);

}  // namespace raster
