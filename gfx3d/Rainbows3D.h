// Rainbows3D: the process-wide 3D state. It owns the object slots (models), the transform stack,
// the camera, lights, fog and culling state, and the texture pair of the 3D layer.
//
// The model data itself is Mesh/ModelFile; drawing the slots is ObjectDrawing; building objects
// vertex by vertex is ObjectBuilder; collision queries are Collision. The sprite pixels and the
// texture tables of sprite slots belong to the 2D renderer, which the 3D layer reaches through
// RendererAccess.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gfx3d/Mesh.h"

struct WorldDescription;

inline constexpr int32_t kObjectSlotCount = 4096;
inline constexpr int32_t kTransformLevels = 16;
inline constexpr int32_t kLevelEntries = 16;
// What one texture of a world file counts against its load's memory: 256 x 256 texels, as the
// rasterizer may keep them in four bytes each.
inline constexpr uint64_t kWorldTextureBytes = 256u * 256u * 4u;

// One numbered model slot.
struct ObjectSlot {
  bool inUse = false;
  bool isWorld = false;
  std::vector<std::unique_ptr<MeshObjectX>> meshes;
  std::vector<uint32_t> textures;  // rasterizer texture names of a world's pictures
};

// One level of the transform stack. Drawing applies, for every level from 0 to the current one:
// each stored matrix, the translation, the rotations from the last added to the first, the scale.
struct TransformLevel {
  int32_t matrixCount = 0;
  int32_t rotationCount = 0;
  float rotations[kLevelEntries][4] = {};  // angle in degrees, axis x, y, z
  float scale[3] = {1, 1, 1};
  float translation[3] = {0, 0, 0};
  float matrices[kLevelEntries][16] = {};

  // Back to no matrices, no rotations, scale 1 and translation 0.
  void reset() { *this = TransformLevel(); }
};

class Rainbows3D {
 public:
  Rainbows3D();
  virtual ~Rainbows3D();
  Rainbows3D(const Rainbows3D&) = delete;
  Rainbows3D& operator=(const Rainbows3D&) = delete;

  // The slot with that number, or null outside 0 ... kObjectSlotCount - 1.
  ObjectSlot* slot(int32_t number);

  // Empties a slot: destroys its meshes, deletes its textures, clears its flags.
  void emptySlot(ObjectSlot& target);

  // Loads a model or world file into slot number (after resolving the name). 1 when the slot
  // holds a model afterwards, else 0.
  bool loadObject(const char* name, int32_t number);

  // Fills a slot from a world file's lists (models and textures). False, with the slot emptied,
  // when they need more memory than one load may take.
  bool loadWorld(const char* path, const WorldDescription& world, ObjectSlot& target);

  // loadObject after the name is resolved and the slot emptied.
  bool loadInto(const char* path, ObjectSlot& target);

  // The current transform level.
  TransformLevel& currentLevel() { return levels[level]; }

  // The object matrix of the transform stack (levels 0 ... level), without the camera.
  void objectMatrix(float out[16]) const;

  // Transform stack: push a fresh level (ignored beyond the last level), pop (ignored at 0).
  void pushTransform();
  void popTransform();
  // Pops every level above 0.
  void popAllTransforms();

  std::vector<ObjectSlot> slots;
  TransformLevel levels[kTransformLevels];
  int32_t level = 0;
  float cameraMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float texScrollU = 0, texScrollV = 0;
  uint8_t lightMask = 0;
  bool wantNormals = false;
  bool effectOn = false;
  uint8_t effectMode = 2;
  float effectPosition[3] = {0, 0, 0};
  float effectColour[3] = {0, 0, 0};
  float cameraUp[3] = {0, 1, 0};
  float cameraEye[3] = {0, 0, 0};
  float cameraTarget[3] = {0, 0, -1};
  float viewCone = 1.0f;
  float nearPlane = 1.0f, farPlane = 1000.0f;
  int32_t effectVariant = 2;

  // Culling mode last set by the culling command (0, 1 or -1); the sprite drawing restores it.
  int32_t cullingMode = 0;
  // Set by cmdBeginScene3D, cleared by every frame present and viewport change.
  bool sceneThisFrame = false;
  // The runtime's debug mode: collision queries and lights draw their shapes.
  bool debugMode = false;
  // The slot an object is being built in, -1 when none.
  int32_t buildingSlot = -1;
  // The rasterizer offers multitexturing / fragment programs (extension probe). This layer draws
  // with the single-texture path either way.
  bool hasMultitexture = false;
  bool hasFragmentProgram = false;
  bool extensionsProbed = false;
};
