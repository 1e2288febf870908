// Debug drawing of collision queries.
#include "gfx3d/SceneDebug.h"

#include <array>
#include <cmath>

#include "gfx3d/GlTarget.h"
#include "gfx3d/Rainbows3D.h"
#include "gfx3d/Scene.h"
#include "rasterizer/Gl.h"

namespace {

using Point = std::array<float, 3>;

// Colours are 0x00BBGGRR as elsewhere, so kRed has its red in the low byte and kYellow is red plus
// green.
constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kYellow = 0x00FFFF;

Point unit(const Point& p) {
  const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
  return {p[0] / length, p[1] / length, p[2] / length};
}

// The edge midpoint is pushed out onto the unit sphere, which subdivides icosahedron faces into a
// rounder shape.
Point midpoint(const Point& a, const Point& b) {
  return unit({(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2});
}

// Pushes a matrix that the caller must pop after each piece; blending is off for the lines.
void beginPiece(uint32_t colour, float width) {
  glPushMatrix();
  glColor3f(static_cast<float>(colour & 0xFF) / 255.0f, static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
            static_cast<float>((colour >> 16) & 0xFF) / 255.0f);
  glDisable(GL_BLEND);
  glEnable(GL_COLOR_MATERIAL);
  glLineWidth(width);
}

void endPieces() {
  glLineWidth(1);
  glDisable(GL_COLOR_MATERIAL);
  glColor3f(1, 1, 1);
}

}  // namespace

bool debugDrawingOn(const Rainbows3D& state) { return state.debugMode; }

// t of 0 means no hit: a thin red 1000-unit ray. A positive t draws a thick green line to the hit.
// A negative t draws a yellow line backwards, so t = -50 ends at origin - 50 * direction.
void drawDebugRay(Rainbows3D& state, const Vec3& origin, const Vec3& direction, float t) {
  const float length = t != 0 ? t : 1000.0f;
  const float from[3] = {origin.x, origin.y, origin.z};
  const float to[3] = {origin.x + direction.x * length, origin.y + direction.y * length,
                       origin.z + direction.z * length};
  const uint32_t colour = t == 0 ? kRed : t > 0 ? kGreen : kYellow;
  drawLine3D(state, from, to, t == 0 ? 1.0f : 5.0f, colour);
}

void drawDebugSphere(const Vec3& centre, float radius, bool hit) {
  if (!prepareGlDrawing()) return;
  // Icosahedron coordinates on the unit sphere (a * a + b * b is 1).
  const float a = 0.525731f, b = 0.850651f;
  const Point v[12] = {{-a, 0, b}, {a, 0, b},   {-a, 0, -b}, {a, 0, -b}, {0, b, a},  {0, b, -a},
                       {0, -b, a}, {0, -b, -a}, {b, a, 0},   {-b, a, 0}, {b, -a, 0}, {-b, -a, 0}};
  static const int kFaces[20][3] = {{0, 4, 1}, {0, 9, 4},  {9, 5, 4},  {4, 5, 8},  {4, 8, 1},  {8, 10, 1}, {8, 3, 10},
                                    {5, 3, 8}, {5, 2, 3},  {2, 7, 3},  {7, 10, 3}, {7, 6, 10}, {7, 11, 6}, {11, 0, 6},
                                    {0, 1, 6}, {6, 1, 10}, {9, 0, 11}, {9, 11, 2}, {9, 2, 5},  {7, 2, 11}};
  // A hit is drawn with thin red lines, a miss with thick green ones.
  const uint32_t colour = hit ? kRed : kGreen;
  const float width = hit ? 1.0f : 5.0f;
  // Each of the 20 faces splits into 4 triangles, giving 80 line loops, each between its own push
  // and pop.
  for (const auto& face : kFaces) {
    const Point& p0 = v[face[0]];
    const Point& p1 = v[face[1]];
    const Point& p2 = v[face[2]];
    const Point m01 = midpoint(p0, p1), m12 = midpoint(p1, p2), m20 = midpoint(p2, p0);
    const Point pieces[4][3] = {{p0, m01, m20}, {m01, p1, m12}, {m20, m12, p2}, {m01, m12, m20}};
    for (const auto& piece : pieces) {
      beginPiece(colour, width);
      glBegin(GL_LINE_LOOP);
      for (const Point& p : piece)
        glVertex3f(centre.x + radius * p[0], centre.y + radius * p[1], centre.z + radius * p[2]);
      glEnd();
      glPopMatrix();
    }
  }
  endPieces();
}

void drawDebugBox(const Vec3& centre, float width, float height, bool hit) {
  if (!prepareGlDrawing()) return;
  // The depth uses width as well, so the box has a square base.
  const float hx = width / 2, hy = height / 2, hz = width / 2;
  Point corners[8];
  for (int i = 0; i < 8; ++i)
    corners[i] = {centre.x + ((i & 1) ? hx : -hx), centre.y + ((i & 2) ? hy : -hy), centre.z + ((i & 4) ? hz : -hz)};
  beginPiece(hit ? kRed : kGreen, hit ? 1.0f : 5.0f);
  glBegin(GL_LINES);
  // Each corner is paired with the corner that differs from it in one set bit, giving all 12
  // edges, each exactly once.
  for (int i = 0; i < 8; ++i)
    for (int bit : {1, 2, 4})
      if ((i & bit) == 0) {
        glVertex3fv(corners[i].data());
        glVertex3fv(corners[i | bit].data());
      }
  glEnd();
  glPopMatrix();
  endPieces();
}
