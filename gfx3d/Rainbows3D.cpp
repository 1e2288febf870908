// Rainbows3D: construction, the slot table, loading models and worlds into slots, and the
// transform stack.
#include "gfx3d/Rainbows3D.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "files/FileResolver.h"
#include "gfx3d/GlTarget.h"
#include "gfx3d/Matrix4.h"
#include "gfx3d/ModelFile.h"
#include "gfx3d/RasterizerHooks.h"
#include "gfx3d/Scene.h"
#include "gfx3d/WorldFile.h"
#include "rasterizer/Gl.h"

Rainbows3D::Rainbows3D() : slots(kObjectSlotCount) { connectRasterizerHooks(*this); }

// Disconnecting first stops the 2D layer's hooks from acting on this scene before its slots are
// emptied. Each slot's textures are deleted only while a GL context exists.
Rainbows3D::~Rainbows3D() {
  disconnectRasterizerHooks(*this);
  for (ObjectSlot& s : slots) emptySlot(s);
}

// Valid numbers are 0 ... kObjectSlotCount - 1; for example, slot(-1) and slot(4096) give null,
// and every caller checks for that.
ObjectSlot* Rainbows3D::slot(int32_t number) {
  if (number < 0 || number >= kObjectSlotCount) return nullptr;
  return &slots[static_cast<size_t>(number)];
}

void Rainbows3D::emptySlot(ObjectSlot& target) {
  target.meshes.clear();
  // Texture names are only deleted while a GL context exists; without one the list is cleared all
  // the same.
  if (!target.textures.empty() && glContextExists())
    glDeleteTextures(static_cast<GLsizei>(target.textures.size()), target.textures.data());
  target.textures.clear();
  target.inUse = false;
  target.isWorld = false;
}

// The name is resolved before the slot is checked or emptied. A file that cannot be opened leaves
// the slot's old model in place, while a file that opens empties the slot before loading, so a
// failed load never keeps the old model.
bool Rainbows3D::loadObject(const char* name, int32_t number) {
  const ResolvedFile file = openDataFile(name);
  if (!file) return false;
  const char* path = file.path().c_str();
  ObjectSlot* target = slot(number);
  if (target == nullptr) return false;
  emptySlot(*target);
  // The loaders answer running out of memory themselves; this catches what is left (the file's
  // bytes, the world's lists), so no allocation failure leaves the command.
  try {
    return loadInto(file, *target);
  } catch (const std::bad_alloc&) {
    std::printf("# malloc error\n%s\n", path);
    // This drops whatever the partial load had already put into the slot.
    emptySlot(*target);
    return false;
  }
}

bool Rainbows3D::loadInto(const ResolvedFile& file, ObjectSlot& target) {
  const char* path = file.path().c_str();
  std::vector<uint8_t> bytes;
  // A read error prints "# read error" and the path, the same report a world file that fails to
  // parse gives.
  if (!readWholeFile(file.file(), bytes, kModelFileLimit)) {
    std::printf("# read error\n%s\n", path);
    return false;
  }
  // A world file is recognised by its bytes, not by its name.
  if (isWorldFile(bytes.data(), bytes.size())) {
    WorldDescription world;
    if (!parseWorldFile(path, reinterpret_cast<const char*>(bytes.data()), bytes.size(), world)) {
      std::printf("# read error\n%s\n", path);
      return false;
    }
    // Swapping with an empty vector frees the file's bytes before the world's textures and models
    // are loaded, so they never occupy memory together.
    std::vector<uint8_t>().swap(bytes);
    return loadWorld(path, world, target);
  }

  // A model file fills mesh 0. A file that loads without frames, or with an empty first frame,
  // fails and leaves inUse false.
  target.meshes.push_back(std::make_unique<MeshObjectX>());
  MeshObjectX& mesh = *target.meshes[0];
  if (!loadModelBytes(mesh, bytes.data(), bytes.size(), path, false)) return false;
  if (mesh.frames.empty() || mesh.frames[0].packed.empty()) return false;
  target.inUse = true;
  target.isWorld = false;
  mesh.prepare();
  computeBounds(mesh);
  return true;
}

bool Rainbows3D::loadWorld(const char* path, const WorldDescription& world, ObjectSlot& target) {
  // All the world's textures and models share one memory budget; a world that needs more is
  // refused whole ("# malloc error" and the file that did not fit), leaving the slot empty.
  ModelMemoryBudget budget;
  const auto refuse = [&](const char* name) {
    std::printf("# malloc error\n%s\n", name);
    emptySlot(target);
    return false;
  };
  // Comparing the count with left / kWorldTextureBytes cannot overflow the way count *
  // kWorldTextureBytes could. For example, with left = 10 * kWorldTextureBytes + 5, ten textures
  // fit and eleven are refused.
  if (world.textures.size() > budget.left / kWorldTextureBytes) return refuse(path);
  budget.left -= world.textures.size() * kWorldTextureBytes;
  target.inUse = true;
  target.isWorld = true;
  // There is one name per world texture, 0 where the name is empty or does not resolve, so the
  // meshes' textureA and textureB indices stay aligned with this list.
  target.textures.assign(world.textures.size(), 0);
  for (size_t i = 0; i < world.textures.size(); ++i) {
    if (world.textures[i].empty()) continue;
    char resolved[kResolvedPathSize];
    std::snprintf(resolved, sizeof resolved, "%s%s", world.baseDirectory.c_str(), world.textures[i].c_str());
    if (resolveFileName(resolved, resolved)) target.textures[i] = textureFromPictureFile(resolved);
  }
  target.meshes.clear();
  target.meshes.reserve(world.objects.size());
  for (const WorldDescription::Object& object : world.objects) {
    target.meshes.push_back(std::make_unique<MeshObjectX>());
    MeshObjectX& mesh = *target.meshes.back();
    char resolved[kResolvedPathSize];
    std::snprintf(resolved, sizeof resolved, "%s%s", world.baseDirectory.c_str(), object.file.c_str());
    // An empty or unopenable file name still leaves an empty mesh in its place, so the meshes keep
    // the order of the world's object list.
    const ResolvedFile model = object.file.empty() ? ResolvedFile() : openDataFile(resolved);
    if (model) {
      loadModel(mesh, model, false, budget);
      // loadModel has told which file did not fit.
      if (budget.exhausted) {
        emptySlot(target);
        return false;
      }
    }
    mesh.textureA = object.textureA;
    mesh.textureB = object.textureB;
    mesh.prepare();
    computeBounds(mesh);
  }
  return true;
}

// The levels are composed in the same order drawing applies them to the GL matrix, so the
// clip-volume test sees the transform the draw uses.
void Rainbows3D::objectMatrix(float out[16]) const {
  Matrix4 matrix;
  for (int32_t n = 0; n <= level; ++n) {
    const TransformLevel& l = levels[n];
    for (int32_t i = 0; i < l.matrixCount; ++i) matrix.multiply(l.matrices[i]);
    matrix.translate(l.translation[0], l.translation[1], l.translation[2]);
    for (int32_t i = l.rotationCount - 1; i >= 0; --i)
      matrix.rotate(l.rotations[i][0], l.rotations[i][1], l.rotations[i][2], l.rotations[i][3]);
    matrix.scale(l.scale[0], l.scale[1], l.scale[2]);
  }
  std::memcpy(out, matrix.m, sizeof matrix.m);
}

void Rainbows3D::pushTransform() {
  // The stack holds kTransformLevels levels; a deeper push must not touch other state.
  if (level + 1 >= kTransformLevels) return;
  ++level;
  levels[level].reset();
  // The GL matrix is pushed only when drawing can be prepared, and popTransform pops under the
  // same condition.
  if (prepareGlDrawing()) glPushMatrix();
}

void Rainbows3D::popTransform() {
  if (level < 1) return;
  --level;
  if (prepareGlDrawing()) glPopMatrix();
}

// Each step pops one level and, where drawing is possible, one GL matrix.
void Rainbows3D::popAllTransforms() {
  while (level > 0) popTransform();
}
