// Object building and normal generation.
#include "gfx3d/ObjectBuilder.h"

#include <cmath>
#include <vector>

#include "gfx3d/NormalTable.h"
#include "gfx3d/Rainbows3D.h"

namespace {

// The marker value travels in packedColour, which compressFrames turns into a palette entry. The
// position stays zero.
RenderVertex markerVertex(uint32_t value) {
  RenderVertex marker;
  marker.packedColour = static_cast<int32_t>(value);
  marker.red = marker.green = marker.blue = 1.0f;
  return marker;
}

// Returns null when no slot is being built, or the slot has no mesh or no frame, so vertex and
// strip calls outside startObject and endObject do nothing.
MeshObjectX* buildingMesh(Rainbows3D& state) {
  ObjectSlot* slot = state.slot(state.buildingSlot);
  if (slot == nullptr || slot->meshes.empty() || slot->meshes[0]->frames.empty()) return nullptr;
  return slot->meshes[0].get();
}

// key is a record index, or a packed position when merging; sum gathers the face normals of that
// key.
struct NormalSum {
  uint32_t key;
  float sum[3];
};

}  // namespace

void startObject(Rainbows3D& state, int32_t slot) {
  ObjectSlot* target = state.slot(slot);
  if (target == nullptr) {
    state.buildingSlot = -1;
    return;
  }
  // The slot is emptied first, so meshes[0] below is the mesh just added.
  state.emptySlot(*target);
  target->meshes.push_back(std::make_unique<MeshObjectX>());
  state.buildingSlot = slot;
  MeshObjectX& mesh = *target->meshes[0];
  mesh.frames.emplace_back();
  // The frame opens with a strip marker, so the first vertices form a strip.
  mesh.frames[0].expanded.push_back(markerVertex(kMarkerStrip));
}

void addVertex(Rainbows3D& state, float x, float y, float z, float u, float v, uint32_t colour) {
  MeshObjectX* mesh = buildingMesh(state);
  if (mesh == nullptr) return;
  RenderVertex vertex;
  vertex.position[0] = x;
  vertex.position[1] = y;
  vertex.position[2] = z;
  vertex.texCoord[0] = u;
  vertex.texCoord[1] = v;
  // Marker and kPlainWhite values are stored as they are. Other colours have their top byte
  // cleared, so they can never collide with the marker range.
  if (colour > 0xFFFFFFFBu) {
    vertex.packedColour = static_cast<int32_t>(colour);
    vertex.red = vertex.green = vertex.blue = 1.0f;
  } else {
    setVertexColour(vertex, colour & 0x00FFFFFFu);
  }
  mesh->frames[0].expanded.push_back(vertex);
}

void newStrip(Rainbows3D& state) {
  if (MeshObjectX* mesh = buildingMesh(state)) mesh->frames[0].expanded.push_back(markerVertex(kMarkerStrip));
}

void endObject(Rainbows3D& state) {
  ObjectSlot* slot = state.slot(state.buildingSlot);
  state.buildingSlot = -1;
  if (slot == nullptr) return;
  slot->inUse = true;
  slot->isWorld = false;
  if (slot->meshes.empty()) return;
  MeshObjectX& mesh = *slot->meshes[0];
  // Two entries or fewer (the opening marker and at most one vertex) cannot form a triangle, so
  // the mesh is only cleared.
  if (mesh.frames.empty() || mesh.frames[0].expanded.size() <= 2) {
    clearMesh(mesh, false);
    return;
  }
  // The order is required. Compression clears normalsReady so normals are generated from the
  // packed records, buildTriangles decodes those normal indices, and computeBounds reads the built
  // triangle lists.
  compressFrames(mesh);
  if (state.effectVariant == 1) generateNormals(mesh, false);
  if (state.effectVariant == 2) generateNormals(mesh, true);
  buildTriangles(mesh);
  computeBounds(mesh);
}

void generateNormals(MeshObject& mesh, bool merge) {
  if (mesh.normalsReady || mesh.frames.empty() || mesh.frames[0].packed.empty()) return;
  mesh.normalsReady = true;
  for (MeshFrame& frame : mesh.frames) {
    // Markers map to entry 0, whose sum stays zero and yields normal index 0.
    std::vector<NormalSum> sums{{0, {0, 0, 0}}};  // entry 0 belongs to markers
    std::vector<size_t> entryOf(frame.packed.size(), 0);
    float windowPosition[3][3] = {};
    size_t windowEntry[3] = {0, 0, 0};
    int count = 0, parity = 0;
    uint32_t mode = kMarkerTriangles;
    for (size_t k = 0; k < frame.packed.size(); ++k) {
      const PackedVertex& record = frame.packed[k];
      const uint32_t value = paletteValue(mesh, record.colourIndex);
      if (value >= kPlainWhite) {
        count = 0;
        parity = 0;
        mode = value;
        continue;
      }
      const uint8_t bytes[3] = {record.x, record.y, record.z};
      // When merging, records with equal quantised positions share one sum. Example: bytes (1, 2,
      // 3) give the key 1 + 512 + 196608 = 197121.
      const uint32_t key = merge ? bytes[0] + 256u * bytes[1] + 65536u * bytes[2] : static_cast<uint32_t>(k);
      size_t entry = sums.size();
      // Entries are searched from the newest back to entry 1, and a missing key appends a new
      // entry.
      for (size_t e = sums.size(); e-- > 1;) {
        if (sums[e].key == key) {
          entry = e;
          break;
        }
      }
      if (entry == sums.size()) sums.push_back({key, {0, 0, 0}});
      entryOf[k] = entry;
      for (int axis = 0; axis < 3; ++axis)
        windowPosition[count][axis] = (static_cast<float>(bytes[axis]) - frame.offset[axis]) * frame.scale[axis];
      windowEntry[count] = entry;
      if (++count < 3) continue;

      const int p = parity;
      parity ^= 1;
      bool flip = false;
      if (mode == kMarkerTriangles) {
        count = 0;
        parity = 0;
      } else {
        count = 2;
        // On odd strip triangles the window order is reversed against buildTriangles's reordering,
        // so negating the normal gives every triangle the same facing.
        flip = mode == kMarkerStrip && p == 1;
      }
      const float* w0 = windowPosition[0];
      const float* w1 = windowPosition[1];
      const float* w2 = windowPosition[2];
      const float a[3] = {w2[0] - w1[0], w2[1] - w1[1], w2[2] - w1[2]};
      const float b[3] = {w1[0] - w0[0], w1[1] - w0[1], w1[2] - w0[2]};
      // The cross product is left unnormalised, so larger triangles add more to their corners'
      // sums.
      float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
      if (flip)
        for (float& c : n) c = -c;
      for (int slot = 2; slot >= 0; --slot)
        for (int axis = 0; axis < 3; ++axis) sums[windowEntry[slot]].sum[axis] += n[axis];
      for (int axis = 0; axis < 3; ++axis) {
        windowPosition[0][axis] = windowPosition[1][axis];
        windowPosition[1][axis] = windowPosition[2][axis];
      }
      windowEntry[0] = windowEntry[1];
      windowEntry[1] = windowEntry[2];
    }
    for (size_t k = 0; k < frame.packed.size(); ++k) {
      const float* s = sums[entryOf[k]].sum;
      // A zero sum, as for markers, gives index 0.
      frame.packed[k].normalIndex = nearestNormalIndex(s[0], s[1], s[2]);
    }
  }
  // For a MeshObjectX this rebuilds the triangle lists with the new normals.
  mesh.prepare();
}
