// Debug drawing of collision queries into the current 3D scene (only when the runtime's debug
// mode is on): the ray as a line, the sphere as a subdivided icosahedron, the box as its edges.
#pragma once

#include "gfx3d/Collision.h"

class Rainbows3D;

// True when debug drawing is switched on in state.
bool debugDrawingOn(const Rainbows3D& state);

void drawDebugRay(Rainbows3D& state, const Vec3& origin, const Vec3& direction, float t);
void drawDebugSphere(const Vec3& centre, float radius, bool hit);
void drawDebugBox(const Vec3& centre, float width, float height, bool hit);
