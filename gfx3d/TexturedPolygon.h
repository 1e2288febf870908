// Free polygons drawn through the rasterizer as one triangle fan, optionally textured from a
// sprite slot, with smooth colours. The process-wide vertex list stays after drawing so a polygon
// can be drawn again; the next start empties it.
#pragma once

#include <cstdint>

class Rainbows3D;

// One polygon vertex, in the layout the vertex arrays read (stride 32).
struct PolygonVertex {
  float x, y;  // y is the negated argument
  float u, v;
  float red, green, blue, alpha;
};
static_assert(sizeof(PolygonVertex) == 32, "polygon vertex arrays use a stride of 32");

class TexturedPolygon {
 public:
  TexturedPolygon() = default;
  ~TexturedPolygon();
  TexturedPolygon(const TexturedPolygon&) = delete;
  TexturedPolygon& operator=(const TexturedPolygon&) = delete;

  // New polygon with sprite slot `sprite` as texture (below 0 for none); empties the list.
  void start(int32_t sprite);
  // Appends a vertex at (x, -y) with texture position (u, v) in sprite pixels and colour.
  void addVertex(int32_t x, int32_t y, float u, float v, uint32_t colour, float alphaFactor);
  // Draws the list as a triangle fan in state's scene (nothing visible with fewer than three
  // vertices).
  void draw(Rainbows3D& state);

  int32_t texture() const { return polygonTexture; }
  int32_t count() const { return vertexCount; }
  int32_t capacity() const { return vertexCapacity; }
  const PolygonVertex& vertex(int32_t i) const { return vertices[i]; }

 private:
  void reallocate(int32_t newCapacity);

  int32_t polygonTexture = 0;
  PolygonVertex* vertices = nullptr;
  int32_t vertexCount = 0;
  int32_t vertexCapacity = 0;
};

// The process-wide polygon.
TexturedPolygon& texturedPolygon();
