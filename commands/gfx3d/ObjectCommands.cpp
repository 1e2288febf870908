// Object slot commands: argument conversion, then the slot table, the builder or the collision
// queries of the 3D state.
#include "commands/gfx3d/ObjectCommands.h"

#include <cstdio>
#include <new>

#include "gfx3d/Collision.h"
#include "gfx3d/ModelFile.h"
#include "gfx3d/ObjectBuilder.h"
#include "gfx3d/Rainbows3D.h"
#include "gfx3d/SceneDebug.h"
#include "registry/Services.h"

namespace {

// Narrows to single precision; large values lose their low digits.
float asFloat(Number value) { return static_cast<float>(value); }

// Runs a building command. Running out of memory abandons the object being built: the slot is
// left empty and nothing is being built afterwards.
template <class Step>
void buildingStep(Step step) {
  withScene([&](Rainbows3D& scene) {
    // The building slot is taken before the step, because the step may change it, as starting a
    // new object does. On failure both the old slot and the current slot are emptied.
    const int32_t building = scene.buildingSlot;
    try {
      step(scene);
    } catch (const std::bad_alloc&) {
      std::printf("# malloc error\n");
      if (ObjectSlot* target = scene.slot(building)) scene.emptySlot(*target);
      if (ObjectSlot* target = scene.slot(scene.buildingSlot)) scene.emptySlot(*target);
      // -1 marks that no object is being built.
      scene.buildingSlot = -1;
    }
  });
}

// Null when the slot number does not name a slot.
ObjectSlot* slotFor(Number slot) {
  return withScene([&](Rainbows3D& scene) { return scene.slot(toInt32(slot)); });
}

}  // namespace

uint32_t colourArgument(Number colour) {
  // A negative colour keeps its two's-complement bits; for example, -16777216 becomes 0xFF000000.
  // Non-negative colours go through toUInt32.
  return colour < 0 ? static_cast<uint32_t>(toInt32(colour)) : toUInt32(colour);
}

Number cmdLoadObject(const RuntimeString& name, Number slot) {
  return withScene(kFalse, [&](Rainbows3D& scene) { return toTruth(scene.loadObject(name.cStr(), toInt32(slot))); });
}

Number cmdSaveObject(const RuntimeString& name, Number slot) {
  const ObjectSlot* target = slotFor(slot);
  try {
    // Only the first mesh is saved. An empty or missing slot saves nothing.
    if (target != nullptr && !target->meshes.empty()) saveModel(*target->meshes[0], name.cStr());
  } catch (const std::bad_alloc&) {
    std::printf("# malloc error\n%s\n", name.cStr());
  }
  // Returns 1 in every case, including when nothing was saved or memory ran out.
  return kTrue;
}

Number cmdCountObjectVertices(Number slot) {
  const ObjectSlot* target = slotFor(slot);
  if (target == nullptr) return 0;
  Number count = 0;
  for (const auto& mesh : target->meshes)
    if (!mesh->frames.empty()) count += static_cast<Number>(mesh->frames[0].triangles.size());
  return count;
}

Number cmdGetObjectTriangle(Number slot, Number frame, Number index, NumberArray& array) {
  // The array is shaped 3 x 9 before any check, so every call leaves an array of that shape.
  array.dimension(3, 9);
  const ObjectSlot* target = slotFor(slot);
  // !(index >= 0) also turns away a NaN index.
  if (target == nullptr || !(index >= 0)) return 0;
  // A negative frame becomes a huge unsigned number, which fails the size test for every mesh.
  const uint32_t frameNumber = static_cast<uint32_t>(toInt32(frame));
  Number before = 0;
  for (const auto& mesh : target->meshes) {
    const Number size =
        frameNumber < mesh->frames.size() ? static_cast<Number>(mesh->frames[frameNumber].triangles.size()) : 0;
    // The index runs across meshes. With 6 and 9 entries in this frame, index 7 lands in the
    // second mesh at k = 1.
    if (index < before + size) {
      const auto& triangles = mesh->frames[frameNumber].triangles;
      const size_t k = static_cast<size_t>(index - before);
      // Copies up to three consecutive vertices starting at k. Rows past the end of the list keep
      // whatever the array already held.
      for (size_t row = 0; row < 3 && k + row < triangles.size(); ++row) {
        const RenderVertex& v = triangles[k + row];
        // Row layout: position x, y, z, then texture u, v, then the packed colour, then normal x,
        // y, z.
        const Number values[9] = {v.position[0], v.position[1], v.position[2],
                                  v.texCoord[0], v.texCoord[1], fromHeldUInt32(v.packedColour),
                                  v.normal[0],   v.normal[1],   v.normal[2]};
        for (int column = 0; column < 9; ++column) array.at(static_cast<int32_t>(row), column) = values[column];
      }
      // Every path returns 0, so the result says nothing about whether a triangle was found.
      return 0;
    }
    before += size;
  }
  return 0;
}

Number cmdStartObject(Number slot) {
  // Each building command answers 0, whether or not the step ran out of memory.
  buildingStep([&](Rainbows3D& state) { startObject(state, toInt32(slot)); });
  return 0;
}

Number cmdAddVertex(Number x, Number y, Number z, Number u, Number v, Number colour) {
  buildingStep([&](Rainbows3D& state) {
    addVertex(state, asFloat(x), asFloat(y), asFloat(z), asFloat(u), asFloat(v), colourArgument(colour));
  });
  return 0;
}

Number cmdNewStrip() {
  buildingStep([](Rainbows3D& state) { newStrip(state); });
  return 0;
}

Number cmdEndObject() {
  buildingStep([](Rainbows3D& state) { endObject(state); });
  return 0;
}

Number cmdCollideSphere(Number slot, Number frame, Number x, Number y, Number z, Number radius) {
  return withScene(kFalse, [&](Rainbows3D& scene) {
    const Vec3 centre{asFloat(x), asFloat(y), asFloat(z)};
    const bool hit = collideSphere(scene, toInt32(slot), toInt32(frame), centre, asFloat(radius));
    // The debug sphere is drawn with the hit result, after the test.
    if (debugDrawingOn(scene)) drawDebugSphere(centre, asFloat(radius), hit);
    return toTruth(hit);
  });
}

Number cmdCollideBox(Number slot, Number frame, Number x, Number y, Number z, Number width, Number height) {
  return withScene(kFalse, [&](Rainbows3D& scene) {
    const Vec3 centre{asFloat(x), asFloat(y), asFloat(z)};
    const bool hit = collideBox(scene, toInt32(slot), toInt32(frame), centre, asFloat(width), asFloat(height));
    if (debugDrawingOn(scene)) drawDebugBox(centre, asFloat(width), asFloat(height), hit);
    return toTruth(hit);
  });
}

Number cmdCollideRay(Number slot, Number frame, Number ox, Number oy, Number oz, Number dx, Number dy, Number dz) {
  // Unlike the sphere and box tests, this call passes no explicit fallback; the answer is
  // collideRay's distance t.
  return withScene([&](Rainbows3D& scene) -> Number {
    const Vec3 origin{asFloat(ox), asFloat(oy), asFloat(oz)};
    const Vec3 direction{asFloat(dx), asFloat(dy), asFloat(dz)};
    const float t = collideRay(scene, toInt32(slot), toInt32(frame), origin, direction);
    // The drawn ray uses the normalised direction, while the test was given the direction as
    // passed.
    if (debugDrawingOn(scene)) drawDebugRay(scene, origin, normalisedDirection(direction), t);
    return t;
  });
}
