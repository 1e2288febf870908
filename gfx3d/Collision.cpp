// Collision queries.
//
// All geometry is float; the small thresholds (1e-7, 1e-8) and the angle-sum threshold are
// compared in double against the float value, so results match the float arithmetic exactly.
#include "gfx3d/Collision.h"

#include <algorithm>
#include <cmath>

#include "gfx3d/Rainbows3D.h"

namespace {

// Seen from a point inside the triangle, the three corners span angles that sum to 2 pi, and from
// outside they sum to less; the 1% slack absorbs float rounding.
constexpr double kInsideAngleSum = 6.220353514028915;  // about 0.99 * 2 pi

Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(const Vec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Length as the tests take it: 0 when the squared length does not exceed 1e-7.
float guardedLength(const Vec3& a) {
  const float squared = dot(a, a);
  return static_cast<double>(squared) > 1e-7 ? std::sqrt(squared) : 0.0f;
}

// The world-to-object mapping: p' = G^T (p - T), v' = G^T v, with G the upper 3 x 3 of M.
struct ObjectSpace {
  float m[16];
  explicit ObjectSpace(const Rainbows3D& state) { state.objectMatrix(m); }
  Vec3 point(const Vec3& p) const { return vector(p - Vec3{m[12], m[13], m[14]}); }
  // m is column-major, so m[0..2] is G's first column; each output component dots v with one
  // column of G, which gives G^T v.
  Vec3 vector(const Vec3& v) const {
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[4] * v.x + m[5] * v.y + m[6] * v.z,
            m[8] * v.x + m[9] * v.y + m[10] * v.z};
  }
};

Vec3 positionOf(const RenderVertex& v) { return {v.position[0], v.position[1], v.position[2]}; }

// The frame's triangles when the frame exists and holds at least one triangle, else null.
const MeshFrame* usableFrame(const MeshObject& mesh, int32_t frame) {
  // The cast turns a negative frame into a huge unsigned value, so one comparison rejects both
  // negative and too-large frames (frame -1 becomes 4294967295).
  if (static_cast<uint32_t>(frame) >= mesh.frames.size()) return nullptr;
  const MeshFrame& f = mesh.frames[static_cast<uint32_t>(frame)];
  // triangles is a flat vertex list, three per triangle, so fewer than 3 vertices means not even
  // one whole triangle.
  return f.triangles.size() >= 3 ? &f : nullptr;
}

Vec3 closestOnSegment(const Vec3& a, const Vec3& b, const Vec3& c) {
  const Vec3 edge = b - a;
  const float squared = dot(edge, edge);
  if (static_cast<double>(squared) < 1e-16) return a;  // an edge shorter than 1e-8
  // t is c's projection onto the edge in edge lengths, clamped to the segment: a=(0,0,0),
  // b=(2,0,0), c=(3,1,0) gives 6/4 = 1.5, clamped to 1, so the result is b.
  const float t = std::clamp(dot(c - a, edge) / squared, 0.0f, 1.0f);
  return a + edge * t;
}

}  // namespace

Vec3 normalisedDirection(const Vec3& d) {
  const float squared = dot(d, d);
  // Written as a negated greater-than so that a NaN squared length also returns d unchanged.
  if (!(static_cast<double>(squared) > 1e-7)) return d;
  const float length = std::sqrt(squared);
  return {d.x / length, d.y / length, d.z / length};
}

float rayTriangle(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& o, const Vec3& e) {
  const Vec3 dir = e - o;
  const Vec3 e1 = p1 - p0, e2 = p2 - p0;
  const Vec3 n = cross(e1, e2);
  // A zero normal means collinear or coincident corners, where the plane and the s, u system below
  // are undefined.
  if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f) return 0.0f;
  const float u0 = dot(n, dir);
  if (u0 == 0.0f) return 0.0f;
  // t is measured in lengths of dir = e - o and is negative when the plane lies behind o.
  const float t = -dot(n, o - p0) / u0;
  const Vec3 q = o + dir * t - p0;
  // These dot products set up q = s e1 + u e2 as a 2 x 2 system solved by Cramer's rule; d is
  // minus its determinant and is nonzero because the normal is.
  const float w = dot(e1, e1), y = dot(e1, e2), v = dot(e2, e2);
  const float d = y * y - w * v;
  const float s = (y * dot(e2, q) - v * dot(e1, q)) / d;
  const float u = (y * dot(e1, q) - w * dot(e2, q)) / d;
  // The comparisons are inclusive, so hits on edges and corners count.
  if (s >= 0.0f && s <= 1.0f && u >= 0.0f && s + u <= 1.0f) return t;
  return 0.0f;
}

bool insideTriangle(const Vec3& p, const Vec3& p0, const Vec3& p1, const Vec3& p2) {
  const Vec3 corners[3] = {p0, p1, p2};
  float sum = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const Vec3 a = corners[i] - p;
    const Vec3 b = corners[(i + 1) % 3] - p;
    const float m = guardedLength(a) * guardedLength(b);
    // Rounding can push the cosine just past +-1; clamping keeps the angle a number.
    if (static_cast<double>(m) > 1e-8) sum += std::acos(std::clamp(dot(a, b) / m, -1.0f, 1.0f));
  }
  return static_cast<double>(sum) >= kInsideAngleSum;
}

bool sphereTriangle(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& c, float r) {
  // The winding is the reverse of rayTriangle's, which does not matter because only |s| is tested.
  Vec3 n = cross(p2 - p0, p1 - p0);
  const float squared = dot(n, n);
  if (static_cast<double>(squared) > 1e-7) {
    const float length = std::sqrt(squared);
    if (length != 0.0f) n = n * (1.0f / length);
  }
  const float s = dot(n, c - p0);
  // The test is strict and NaN-proof: a plane exactly r away, or a NaN distance, is no contact.
  if (!(std::fabs(s) < r)) return false;
  // c - n s is the foot of the perpendicular from c onto the triangle's plane.
  if (insideTriangle(c - n * s, p0, p1, p2)) return true;
  const Vec3 corners[3] = {p0, p1, p2};
  // With the foot point outside, the sphere can still reach over an edge or a corner, so the
  // nearest point of each edge is tested.
  for (int i = 0; i < 3; ++i) {
    const Vec3 q = closestOnSegment(corners[i], corners[(i + 1) % 3], c);
    const Vec3 gap = c - q;
    if (std::sqrt(dot(gap, gap)) < r) return true;
  }
  return false;
}

bool boxTriangle(const Vec3& c, const Vec3& a1, const Vec3& a2, const Vec3& a3, const Vec3& p0, const Vec3& p1,
                 const Vec3& p2) {
  const Vec3 e0 = p1 - p0, e1 = p2 - p1, e2 = p0 - p2;
  const Vec3 halfAxes[3] = {a1, a2, a3};
  const Vec3 edges[3] = {e0, e1, e2};
  // Axes: the 3 box axes, the triangle's normal, and 9 box-axis x edge products, 13 in all.
  Vec3 axes[13] = {a1, a2, a3, cross(e0, p2 - p0)};
  int count = 4;
  for (const Vec3& a : halfAxes)
    for (const Vec3& e : edges) axes[count++] = cross(a, e);
  for (const Vec3& l : axes) {
    const float centre = dot(c, l);
    // rho is the box's half extent along l. The axes are not normalised, but every projection is
    // scaled alike, so the comparison is unaffected.
    const float rho = std::fabs(dot(a1, l)) + std::fabs(dot(a2, l)) + std::fabs(dot(a3, l));
    const float d0 = dot(p0, l), d1 = dot(p1, l), d2 = dot(p2, l);
    const float low = std::min({d0, d1, d2}), high = std::max({d0, d1, d2});
    // A zero axis (an edge parallel to a box axis) projects everything to 0 and never separates;
    // touching counts as overlap because the test is strict.
    if (high < centre - rho || low > centre + rho) return false;
  }
  return true;
}

bool collideSphereMesh(const Rainbows3D& state, const MeshObject& mesh, int32_t frame, const Vec3& c, float r) {
  const MeshFrame* f = usableFrame(mesh, frame);
  if (f == nullptr) return false;
  const ObjectSpace space(state);
  const Vec3 local = space.point(c);
  const Vec3 toCentre = local - Vec3{f->centre[0], f->centre[1], f->centre[2]};
  const float reach = r + f->radius;
  // Early out on the frame's bounding sphere, comparing squares to avoid a square root.
  if (reach * reach < dot(toCentre, toCentre)) return false;
  const Vec3 first = local - positionOf(f->triangles[0]);
  // A first vertex inside the sphere is a hit without testing any triangle.
  if (r * r >= dot(first, first)) return true;
  const auto& t = f->triangles;
  // k + 2 < size skips any trailing vertices that do not make a whole triangle.
  for (size_t k = 0; k + 2 < t.size(); k += 3)
    if (sphereTriangle(positionOf(t[k]), positionOf(t[k + 1]), positionOf(t[k + 2]), local, r)) return true;
  return false;
}

bool collideBoxMesh(const Rainbows3D& state, const MeshObject& mesh, int32_t frame, const Vec3& c, const Vec3& a1,
                    const Vec3& a2, const Vec3& a3) {
  const MeshFrame* f = usableFrame(mesh, frame);
  if (f == nullptr) return false;
  const ObjectSpace space(state);
  const Vec3 local = space.point(c);
  // For the orthogonal half axes that collideBox passes, |a1 + a2 + a3| is the half diagonal, the
  // farthest any corner lies from c.
  const Vec3 h = a1 + a2 + a3;
  const float reach = std::sqrt(dot(h, h)) + f->radius;
  const Vec3 toCentre = local - Vec3{f->centre[0], f->centre[1], f->centre[2]};
  if (reach * reach < dot(toCentre, toCentre)) return false;
  // Mapping c + a1 and subtracting the mapped centre carries each half axis into object space as
  // G^T a1, without the translation.
  const Vec3 b1 = space.point(c + a1) - local;
  const Vec3 b2 = space.point(c + a2) - local;
  const Vec3 b3 = space.point(c + a3) - local;
  const auto& t = f->triangles;
  for (size_t k = 0; k + 2 < t.size(); k += 3)
    if (boxTriangle(local, b1, b2, b3, positionOf(t[k]), positionOf(t[k + 1]), positionOf(t[k + 2]))) return true;
  return false;
}

// Example: best -2, t 5 gives 5; best 3, t -1 keeps 3; best -2, t -1 gives -1; t 0 (no hit) never
// replaces best.
float nearerHit(float best, float t) {
  if (t == 0.0f) return best;
  if (best == 0.0f) return t;
  if (t > 0.0f) return best > 0.0f ? std::min(best, t) : t;
  return best < 0.0f ? std::max(best, t) : best;
}

float collideRayMesh(const Rainbows3D& state, const MeshObject& mesh, int32_t frame, const Vec3& o, const Vec3& d) {
  const MeshFrame* f = usableFrame(mesh, frame);
  if (f == nullptr) return 0.0f;
  const Vec3 direction = normalisedDirection(d);
  const ObjectSpace space(state);
  const Vec3 localOrigin = space.point(o);
  // The ray goes to rayTriangle as two points one normalised direction apart, so its t counts
  // lengths of the mapped unit direction.
  const Vec3 localEnd = space.point(o + direction);
  float best = 0.0f;
  const auto& t = f->triangles;
  for (size_t k = 0; k + 2 < t.size(); k += 3)
    best = nearerHit(best,
                     rayTriangle(positionOf(t[k]), positionOf(t[k + 1]), positionOf(t[k + 2]), localOrigin, localEnd));
  return best;
}

namespace {

const ObjectSlot* slotOf(const Rainbows3D& state, int32_t slot) {
  return slot >= 0 && slot < kObjectSlotCount ? &state.slots[static_cast<size_t>(slot)] : nullptr;
}

}  // namespace

bool collideSphere(const Rainbows3D& state, int32_t slot, int32_t frame, const Vec3& c, float r) {
  const ObjectSlot* s = slotOf(state, slot);
  if (s == nullptr) return false;
  for (const auto& mesh : s->meshes)
    if (collideSphereMesh(state, *mesh, frame, c, r)) return true;
  return false;
}

bool collideBox(const Rainbows3D& state, int32_t slot, int32_t frame, const Vec3& c, float width, float height) {
  const ObjectSlot* s = slotOf(state, slot);
  if (s == nullptr) return false;
  // Width spans x and z and height spans y, as half sizes: width 2 and height 4 give half axes
  // (1,0,0), (0,0,1) and (0,2,0).
  const Vec3 a1{width / 2, 0, 0}, a2{0, 0, width / 2}, a3{0, height / 2, 0};
  for (const auto& mesh : s->meshes)
    if (collideBoxMesh(state, *mesh, frame, c, a1, a2, a3)) return true;
  return false;
}

float collideRay(const Rainbows3D& state, int32_t slot, int32_t frame, const Vec3& o, const Vec3& d) {
  const ObjectSlot* s = slotOf(state, slot);
  if (s == nullptr) return 0.0f;
  float best = 0.0f;
  for (const auto& mesh : s->meshes) best = nearerHit(best, collideRayMesh(state, *mesh, frame, o, d));
  return best;
}
