// Collision queries against a model placed by the transform stack: sphere, upright box and ray,
// on one key frame's triangle list, in single precision.
//
// Queries read the 3D state and the slot's meshes and change neither; the optional debug drawing
// of the query shapes is done by the command layer.
#pragma once

#include <cstdint>

class Rainbows3D;
class MeshObject;

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

// Ray parameter of the hit of the ray o -> e (direction e - o) with triangle p0 p1 p2; 0 for no
// hit (degenerate triangle, ray parallel to its plane, or outside it; edges and corners count).
float rayTriangle(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& o, const Vec3& e);

// Whether the sphere (c, r) touches the triangle (foot point inside, or an edge nearer than r).
bool sphereTriangle(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& c, float r);

// Separating-axis test of the box (centre c, half axes a1 a2 a3) against the triangle; touching
// counts as overlap.
bool boxTriangle(const Vec3& c, const Vec3& a1, const Vec3& a2, const Vec3& a3, const Vec3& p0, const Vec3& p1,
                 const Vec3& p2);

// Angle-sum test: P (in the triangle's plane) lies inside or on an edge. A corner counts as outside.
bool insideTriangle(const Vec3& p, const Vec3& p0, const Vec3& p1, const Vec3& p2);

// Per-mesh queries on frame `frame` (world coordinates; the object matrix comes from state).
bool collideSphereMesh(const Rainbows3D& state, const MeshObject& mesh, int32_t frame, const Vec3& c, float r);
bool collideBoxMesh(const Rainbows3D& state, const MeshObject& mesh, int32_t frame, const Vec3& c, const Vec3& a1,
                    const Vec3& a2, const Vec3& a3);
float collideRayMesh(const Rainbows3D& state, const MeshObject& mesh, int32_t frame, const Vec3& o, const Vec3& d);

// Slot-level queries: the first mesh that hits answers for the sphere and the box; the ray takes
// the nearest hit over all meshes (smallest positive t, else the negative t closest to 0, else 0).
// A slot number outside the table gives 0.
bool collideSphere(const Rainbows3D& state, int32_t slot, int32_t frame, const Vec3& c, float r);
bool collideBox(const Rainbows3D& state, int32_t slot, int32_t frame, const Vec3& c, float width, float height);
float collideRay(const Rainbows3D& state, int32_t slot, int32_t frame, const Vec3& o, const Vec3& d);

// Combines two ray results with the nearest-hit rule.
float nearerHit(float best, float t);

// d / |d| when |d|^2 > 1e-7, else d.
Vec3 normalisedDirection(const Vec3& d);
