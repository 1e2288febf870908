// The engine's software rasterizer of the OpenGL 1.x subset in Gl.h.
//
// It draws straight into a frame the caller owns: width x height RGB565 pixels, row 0 at the top,
// with a depth buffer of the same size, also the caller's (the 3D layer takes both from upper
// memory). There is no copy in either direction: 2D drawing and 3D drawing share the pixels, and a
// call returns with its pixels written.
//
// What it does, as the engine relies on it:
// - Transform: modelview and projection matrices (column-major) with stacks of 32 each (a push on
//   a full stack and a pop of the last entry are ignored), load / multiply / identity / translate /
//   rotate / scale, frustum, ortho, viewport (window y up, as GL counts it; row 0 of the frame is
//   the top row). The texture matrix mode is accepted and has no stack of its own.
// - Primitives from glBegin / glEnd and from vertex, normal, colour and texture-coordinate arrays
//   (float data; 2 to 4 position components, 3 or 4 colour components, 2 texture components) with
//   glDrawArrays: points, lines, line strips and loops, triangles, strips, fans, quads, quad strips,
//   polygons (as fans).
// - Clipping against the six planes of the view volume; points outside it are dropped.
// - Flat shading takes the colour of the GL provoking vertex (the last of each primitive, the first
//   of a polygon); smooth shading interpolates colour linearly in the window.
// - Lighting: 8 lights with ambient, diffuse and specular colours, position (directional or point,
//   taken through the modelview matrix current at the call), spot direction, cut-off and exponent,
//   constant, linear and quadratic attenuation; the light model's ambient colour (0.2, 0.2, 0.2);
//   material defaults of GL, colour material for the modes of glColorMaterial, which also copies
//   the current colour when enabled. Normals go through the inverse of the modelview matrix and
//   are not normalised (GL_NORMALIZE is accepted and ignored). One-sided: back faces are lit with
//   the front normal.
// - Textures: 2D RGB565 images with power-of-two sides up to 256 (the engine's are 256 x 256),
//   nearest texel, repeat or clamp wrapping, modulated by the fragment colour (GL_MODULATE),
//   interpolated with perspective correction. Texture storage comes from the allocator given to
//   setRasterizerMemory (upper memory in the engine).
// - Depth: a 16-bit buffer (window depth 0 ... 1 as 0 ... 65535), test with every comparison
//   function, clear. 16 bits: the same precision as the frame's 16-bit colour, half the memory
//   and memory traffic of 32 bits on a 64 MB handheld, and the engine's near / far ratios (100 and
//   below) keep depth steps far below an object's size.
// - Face culling with front face CW or CCW and cull face front, back or both; alpha test with
//   every comparison function; depth, colour and alpha values are interpolated in fixed point.
// - Point size and line width in whole pixels: a point is a square, a line is drawn with the
//   width across its minor axis. Smoothing of points, lines and polygons is accepted and not done.
//   Both are limited to 1 ... kWidestMark (8) pixels, as GL lets an implementation limit them: the
//   3D layer asks for 512 for every width above 4 (its light markers and hit rays), which would
//   otherwise cover the whole 320 x 240 frame with one point or line.
// - Current colour, normal and texture coordinate; the blend command of the 2D layer sets the
//   current colour (glColor4f) and that is all blending does: GL_BLEND is accepted and no fragment
//   is blended.
// - The extension string is empty: no multitexturing, vertex buffers or fragment programs, so the
//   3D layer skips every path that needs them.
// - Fog calls are accepted and their values kept for queries; nothing is fogged.
// - Dither, hints, pixel store, stencil and polygon offset settings are accepted and change
//   nothing.
// - State queries: glIsEnabled of any capability; glGetFloatv / glGetDoublev of the matrices, the
//   current colour, the fog values, point size and line width; glGetIntegerv of the viewport,
//   front face, cull face, shade model, matrix mode, depth and alpha functions, fog mode, the
//   stack depths, the bound texture and the limits; glGetTexImage of a texture as RGB565.
//
// The same scene gives the same pixels on every target: the library is built without fast-math and
// without contraction of multiply-adds (-ffp-contract=off), vertex work is single-precision
// arithmetic in a fixed order with no library function but the square root (sine and cosine are
// our own polynomials), and everything after the vertices (edges, depth, colour, texture
// addresses) is integer arithmetic.
//
// One context per process, used from the main thread only.
#pragma once

#include <cstdint>

#include "rasterizer/Gl.h"

// The widest point or line, in pixels; larger sizes are drawn this wide.
inline constexpr int32_t kWidestMark = 8;

// Draws into colour (width x height RGB565, row 0 at the top) with depth (width x height 16-bit
// values). Both must stay valid until the next call; null colour detaches, and drawing then does
// nothing. The viewport is set to the whole frame.
void attachRasterizerFrame(uint16_t* colour, uint16_t* depth, int32_t width, int32_t height);

// Storage for texture images: allocate(bytes) answers null when there is none, release(p) takes
// what allocate gave. The default is the C heap. Textures made before a change keep their storage
// and are released through the functions that allocated them.
struct RasterizerMemory {
  void* (*allocate)(uint32_t bytes) = nullptr;
  void (*release)(void* p) = nullptr;
};
void setRasterizerMemory(const RasterizerMemory& memory);

// Drops every texture and returns all state to GL's initial values (the frame stays attached).
void resetRasterizer();

// True while textures or state exist that resetRasterizer would drop (a context is in use).
bool rasterizerInUse();

// The entry points of Gl.h, under names of their own (GlEntryPoints.cpp makes the C entry points
// call these, and a test may put another realisation of the C names in front of them).
namespace raster {
// NOLINTNEXTLINE(bugprone-macro-parentheses): the parameter list is one in parentheses already.
#define RASTERIZER_DECLARE_IMPLEMENTATION(result, name, parameters, arguments) result name parameters;
RASTERIZER_GL_ENTRY_POINTS(RASTERIZER_DECLARE_IMPLEMENTATION)
#undef RASTERIZER_DECLARE_IMPLEMENTATION
}  // namespace raster
