// Textured polygons.
#include "gfx3d/TexturedPolygon.h"

#include <algorithm>
#include <cstddef>
#include <new>

#include "gfx3d/GlTarget.h"
#include "gfx3d/Rainbows3D.h"
#include "gfx3d/RendererAccess.h"
#include "gfx3d/Scene.h"
#include "rasterizer/Gl.h"
#include "runtime/RuntimeError.h"

namespace {

// The list's first growth and the steps after it.
constexpr int32_t kFirstGrowth = 512;
// Capacity starts from 0, grows to 512 first, then by 128 each time the list fills (512, 640, 768,
// …).
constexpr int32_t kGrowthStep = 128;
constexpr int32_t kStartCapacity = 8;
// A polygon longer than this is a program's runaway loop; storage beyond it is refused.
constexpr int32_t kVertexLimit = 1 << 24;

}  // namespace

TexturedPolygon::~TexturedPolygon() { delete[] vertices; }

// Copies the first vertexCount entries, so vertexCount must not exceed newCapacity; start clamps
// it before shrinking.
void TexturedPolygon::reallocate(int32_t newCapacity) {
  PolygonVertex* grown = new (std::nothrow) PolygonVertex[static_cast<size_t>(newCapacity)];
  if (grown == nullptr) raiseRuntimeError(kAllocationError);
  std::copy(vertices, vertices + vertexCount, grown);
  delete[] vertices;
  vertices = grown;
  vertexCapacity = newCapacity;
}

// A capacity of 8 or less (0 included) is replaced by exactly 8. A larger one is kept, so a list
// once grown keeps its storage.
void TexturedPolygon::start(int32_t sprite) {
  polygonTexture = sprite;
  if (vertexCapacity < 9) {
    vertexCount = std::min(vertexCount, kStartCapacity);
    reallocate(kStartCapacity);
  }
  vertexCount = 0;
}

void TexturedPolygon::addVertex(int32_t x, int32_t y, float u, float v, uint32_t colour, float alphaFactor) {
  if (vertexCount == vertexCapacity) {
    // At kVertexLimit a full list ignores further vertices without error.
    if (vertexCapacity >= kVertexLimit) return;
    reallocate(vertexCapacity + (vertexCapacity == 0 ? kFirstGrowth : kGrowthStep));
  }
  PolygonVertex& vertex = vertices[vertexCount++];
  vertex.x = static_cast<float>(x);
  vertex.y = -static_cast<float>(y);
  vertex.u = u;
  vertex.v = v;
  // With a texture, u becomes a fraction of the texture width, and v is flipped against the sprite
  // height: height 64 and texHeight 64 turn v 0 into 1.0. Without a texture, u and v are stored as
  // given but not sent to GL.
  if (polygonTexture >= 0) {
    const SpriteSizes sizes = spriteSizes(polygonTexture);
    vertex.u = u / static_cast<float>(sizes.texWidth);
    vertex.v = (static_cast<float>(sizes.height) - v) / static_cast<float>(sizes.texHeight);
  }
  // The low byte is red. Each channel is scaled by alphaFactor.
  vertex.red = static_cast<float>(colour & 0xFF) / 255.0f * alphaFactor;
  vertex.green = static_cast<float>((colour >> 8) & 0xFF) / 255.0f * alphaFactor;
  vertex.blue = static_cast<float>((colour >> 16) & 0xFF) / 255.0f * alphaFactor;
  // Only colour 0x8000FF gets alpha 0.
  vertex.alpha = colour == 0x8000FFu ? 0.0f : 1.0f;
}

void TexturedPolygon::draw(Rainbows3D& state) {
  if (!prepareGlDrawing()) return;
  bindTextures(state, polygonTexture, -1, nullptr);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_DITHER);
  glShadeModel(GL_SMOOTH);
  // All three arrays point into the one list with stride 32; the texture array is enabled only for
  // a textured polygon.
  const char* base = reinterpret_cast<const char*>(vertices);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(2, GL_FLOAT, sizeof(PolygonVertex), base);
  if (polygonTexture >= 0) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, sizeof(PolygonVertex), base + offsetof(PolygonVertex, u));
  }
  glEnableClientState(GL_COLOR_ARRAY);
  glColorPointer(4, GL_FLOAT, sizeof(PolygonVertex), base + offsetof(PolygonVertex, red));
  // An empty list skips the draw call but still resets the state below.
  if (vertexCount > 0) glDrawArrays(GL_TRIANGLE_FAN, 0, vertexCount);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  // Leaves flat shading, texturing on, and every colour channel set to the renderer's alpha
  // factor.
  glShadeModel(GL_FLAT);
  glEnable(GL_TEXTURE_2D);
  const float alpha = rendererAlphaFactor();
  glColor4f(alpha, alpha, alpha, alpha);
  glDisable(GL_DITHER);
  glDisable(GL_COLOR_MATERIAL);
}

// Built on first call and shared for the rest of the process.
TexturedPolygon& texturedPolygon() {
  static TexturedPolygon polygon;
  return polygon;
}
