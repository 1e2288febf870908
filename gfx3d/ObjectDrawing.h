// Drawing the models of object slots: key-frame choice and blending, view-cone culling, textures
// and the transform stack, handed to the rasterizer as vertex arrays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class Rainbows3D;
class MeshObjectX;

// The two key frames and blend weight a draw uses.
struct FrameChoice {
  int32_t first = 0;      // R
  int32_t second = 0;     // S
  float weight = 0;       // w: the share of S
  int32_t cullFrame = 0;  // the frame whose bounding sphere the culling uses
};

// Frames and weight for frames a, b and factor t over a mesh of frameCount frames (smooth: t
// selects a point between a and b, blended between its two neighbouring frames). Frame numbers
// are clamped to the mesh.
FrameChoice chooseFrames(int32_t a, int32_t b, float t, bool smooth, int32_t frameCount);

// True when the mesh's frame lies outside the view cone around the camera (placed by transform
// level 0). The cone is only a first guess: drawing skips such a frame only when
// spheresOutsideClipVolume agrees.
bool outsideViewCone(const Rainbows3D& state, const MeshObjectX& mesh, int32_t frame);

struct BoundingSphere {
  float centre[3] = {0, 0, 0};
  float radius = 0;
};

// True when one of the six planes of the clip volume of clip (projection x modelview x object
// matrix, column-major) has every sphere (in object space) wholly on its outer side, so nothing
// inside them can be drawn.
bool spheresOutsideClipVolume(const float clip[16], const BoundingSphere* spheres, size_t count);

// Draws a slot (a world slot mesh by mesh with its own textures). Out-of-table slots draw nothing.
void drawSlot(Rainbows3D& state, int32_t slot, int32_t a, int32_t b, float t, bool smooth);

// Draws one mesh; list is the slot's texture list (world slots) or null.
void drawMesh(Rainbows3D& state, MeshObjectX& mesh, int32_t a, int32_t b, float t, bool smooth,
              const std::vector<uint32_t>* list);
