// Frame encoding, triangle building, bounding spheres and clearing of meshes.
#include "gfx3d/Mesh.h"

#include <algorithm>
#include <cmath>

#include "gfx3d/NormalTable.h"
#include "rasterizer/Gl.h"

namespace {

// Colour indices are single bytes, so compressFrames reports failure once more than this many
// distinct palette values occur; larger indices wrap when cast, for example 256 becomes 0.
constexpr size_t kPaletteLimit = 256;

// Marker test of the encoder: it also treats kPlainWhite as a primitive start.
constexpr bool isEncoderMarker(uint32_t packedColour) { return packedColour > 0xFFFFFFFBu; }

// The byte of coordinate x on an axis spanning low ... high: x / scale + offset truncated, where
// scale = (high - low) / 255 and offset = -low / scale. Taken in float that sum lands a hair below
// the whole number for many values (high itself gives 254.99998), so it is computed as the share
// of the span in double, which is exact at both ends, with a margin far below one step and far
// above double's rounding for the values between.
uint8_t quantise(float x, float low, float high, const MeshFrame& frame, int axis) {
  // The share of the span is taken in double. Example: with low -1 and high 1, x = 1 gives 2 / 2 *
  // 255 + 1e-9, which truncates to 255, and x = -1 gives 0.
  const double span = static_cast<double>(high) - static_cast<double>(low);
  double byte;
  // A zero span (all positions equal on this axis) uses the frame's scale of 1 and offset of -low,
  // so every such x gives byte 0.
  if (span > 0 && std::isfinite(span)) {
    byte = (static_cast<double>(x) - static_cast<double>(low)) / span * 255.0 + 1e-9;
  } else {
    byte = static_cast<double>(x) / frame.scale[axis] + frame.offset[axis];
  }
  // The comparisons also send NaN to 0 instead of into an undefined conversion.
  return byte >= 255.0 ? 255 : byte > 0.0 ? static_cast<uint8_t>(byte) : 0;
}

}  // namespace

// This runs in the MeshObjectX destructor body, where the object is still a MeshObjectX, so
// clearMesh's dynamic_cast finds it and deletes textureName.
MeshObjectX::~MeshObjectX() { clearMesh(*this, true); }

// generateNormals calls this after rewriting normal indices, so the triangle lists pick up the new
// normals.
void MeshObjectX::prepare() { buildTriangles(*this); }

uint32_t paletteValue(const MeshObject& mesh, uint8_t colourIndex) {
  // Example: with a palette of 3 values, index 5 reads as kPlainWhite.
  return colourIndex < mesh.palette.size() ? mesh.palette[colourIndex] : kPlainWhite;
}

void setVertexColour(RenderVertex& vertex, uint32_t value) {
  // Markers and kPlainWhite keep their own value in packedColour, because the encoder and triangle
  // builder recognise them by it.
  if (isWhiteValue(value)) {
    vertex.packedColour = static_cast<int32_t>(value);
    vertex.red = vertex.green = vertex.blue = 1.0f;
    return;
  }
  vertex.red = static_cast<float>(value & 0xFF) / 255.0f;
  vertex.green = static_cast<float>((value >> 8) & 0xFF) / 255.0f;
  vertex.blue = static_cast<float>((value >> 16) & 0xFF) / 255.0f;
  // Components are scaled by 253, not 255, so 0xFF packs as 0xFD and 0 stays 0; the packed form
  // has a zero top byte.
  const auto scaled = [](float c) { return static_cast<uint32_t>(c * 253.0f); };
  vertex.packedColour =
      static_cast<int32_t>((scaled(vertex.blue) << 16) | (scaled(vertex.green) << 8) | scaled(vertex.red));
}

// Position is the inverse of quantise. Example: low -1 and high 1 give scale 2/255 and offset
// 127.5, so byte 255 decodes to (255 - 127.5) * 2/255 = 1.0.
RenderVertex decodeRecord(const MeshObject& mesh, const MeshFrame& frame, size_t position) {
  const PackedVertex& record = frame.packed[position];
  RenderVertex vertex;
  const uint8_t bytes[3] = {record.x, record.y, record.z};
  for (int axis = 0; axis < 3; ++axis)
    vertex.position[axis] = (static_cast<float>(bytes[axis]) - frame.offset[axis]) * frame.scale[axis];
  const auto& normal = normalFromIndex(record.normalIndex);
  const auto& aux0 = normalFromIndex(record.auxNormal0);
  const auto& aux1 = normalFromIndex(record.auxNormal1);
  for (int axis = 0; axis < 3; ++axis) {
    vertex.normal[axis] = normal[axis];
    vertex.aux0[axis] = aux0[axis];
    vertex.aux1[axis] = aux1[axis];
  }
  // Texture coordinates are indexed by record position and shared by every frame; a record beyond
  // either list keeps (0, 0).
  if (position < mesh.texU.size() && position < mesh.texV.size()) {
    vertex.texCoord[0] = mesh.texU[position];
    vertex.texCoord[1] = -mesh.texV[position];
  }
  vertex.colourIndex = record.colourIndex;
  setVertexColour(vertex, paletteValue(mesh, record.colourIndex));
  return vertex;
}

// The palette is rebuilt over all frames together, so one colour index means the same value in
// every frame.
bool compressFrames(MeshObject& mesh) {
  mesh.texU.clear();
  mesh.texV.clear();
  mesh.palette.clear();
  bool paletteFits = true;
  for (size_t f = 0; f < mesh.frames.size(); ++f) {
    MeshFrame& frame = mesh.frames[f];
    // Marker vertices do not widen the bounds. A frame holding only markers keeps 0 for both ends
    // and gets scale 1.
    float low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
    bool any = false;
    for (const RenderVertex& v : frame.expanded) {
      if (isEncoderMarker(static_cast<uint32_t>(v.packedColour))) continue;
      for (int axis = 0; axis < 3; ++axis) {
        low[axis] = any ? std::min(low[axis], v.position[axis]) : v.position[axis];
        high[axis] = any ? std::max(high[axis], v.position[axis]) : v.position[axis];
      }
      any = true;
    }
    for (int axis = 0; axis < 3; ++axis) {
      // Example: low 0 and high 255 give scale 1 and offset 0; low 2 and high 2 give a zero span,
      // so scale becomes 1 and offset -2.
      float scale = (high[axis] - low[axis]) / 255.0f;
      if (scale == 0.0f) scale = 1.0f;
      frame.scale[axis] = scale;
      frame.offset[axis] = -low[axis] / scale;
    }

    frame.packed.clear();
    frame.packed.reserve(frame.expanded.size());
    PackedVertex previous;
    for (const RenderVertex& v : frame.expanded) {
      const uint32_t value = static_cast<uint32_t>(v.packedColour);
      // The index is taken before any push_back, so a new value gets the old palette size.
      // Example: with 2 values present, a third gets index 2.
      auto found = std::find(mesh.palette.begin(), mesh.palette.end(), value);
      const size_t index = static_cast<size_t>(found - mesh.palette.begin());
      if (found == mesh.palette.end()) mesh.palette.push_back(value);
      if (mesh.palette.size() > kPaletteLimit) paletteFits = false;

      PackedVertex record;
      if (isEncoderMarker(value)) {
        // A marker copies the previous record's position bytes and normal index, so its bytes stay
        // within range. The first marker of a frame copies the default all-zero record.
        record = previous;
      } else {
        record.normalIndex = nearestNormalIndex(v.normal[0], v.normal[1], v.normal[2]);
        uint8_t* bytes[3] = {&record.x, &record.y, &record.z};
        for (int axis = 0; axis < 3; ++axis)
          *bytes[axis] = quantise(v.position[axis], low[axis], high[axis], frame, axis);
      }
      record.auxNormal0 = record.auxNormal1 = 0;
      record.colourIndex = static_cast<uint8_t>(index);
      // Only frame 0 supplies texture coordinates, one per record, because the lists are shared
      // across frames.
      if (f == 0) {
        mesh.texU.push_back(v.texCoord[0]);
        mesh.texV.push_back(v.texCoord[1]);
      }
      frame.packed.push_back(record);
      previous = record;
    }
    // Swapping with an empty vector frees the storage, which clear alone would keep.
    std::vector<RenderVertex>().swap(frame.expanded);
  }
  // The new records carry no computed normals, so generateNormals will run again on this mesh.
  mesh.normalsReady = false;
  return paletteFits;
}

// This mirrors buildTriangles's window without decoding anything. Example: a strip marker followed
// by 5 vertices counts 3, then 6, then 9 entries, which is three triangles. Records before any
// marker count as independent triangles, as in buildTriangles.
uint64_t triangleEntryCount(const MeshObject& mesh, const MeshFrame& frame) {
  // The window fills to three and then, in every mode, a triangle follows every further vertex
  // until a marker empties it (independent triangles empty it themselves after each).
  uint64_t entries = 0;
  int count = 0;
  bool independent = true;
  for (const PackedVertex& record : frame.packed) {
    const uint32_t value = paletteValue(mesh, record.colourIndex);
    if (isMarkerValue(value)) {
      independent = value == kMarkerTriangles;
      count = 0;
      continue;
    }
    if (++count < 3) continue;
    entries += 3;
    count = independent ? 0 : 2;
  }
  return entries;
}

uint64_t meshBytes(uint64_t frameCount, uint64_t recordCount, uint64_t triangleEntries, uint64_t workEntries,
                   uint64_t texCoordCount) {
  // Both helpers clamp to UINT64_MAX instead of wrapping, so a huge count can only make the
  // estimate too large.
  const auto product = [](uint64_t a, uint64_t b) { return a != 0 && b > UINT64_MAX / a ? UINT64_MAX : a * b; };
  const auto sum = [](uint64_t a, uint64_t b) { return b > UINT64_MAX - a ? UINT64_MAX : a + b; };
  // Each frame is charged its MeshFrame header plus recordCount packed records.
  const uint64_t frames = product(frameCount, sum(sizeof(MeshFrame), product(recordCount, sizeof(PackedVertex))));
  const uint64_t vertices = product(sum(triangleEntries, workEntries), sizeof(RenderVertex));
  return sum(sum(frames, vertices), product(texCoordCount, 2 * sizeof(float)));
}

void buildTriangles(MeshObjectX& mesh) {
  enum class Mode { kTriangles, kStrip, kFan };
  for (MeshFrame& frame : mesh.frames) {
    frame.triangles.clear();
    // The reservation is the exact entry count, so the inserts below never reallocate.
    frame.triangles.reserve(static_cast<size_t>(triangleEntryCount(mesh, frame)));
    RenderVertex window[3];
    int count = 0;
    int parity = 0;
    Mode mode = Mode::kTriangles;
    for (size_t k = 0; k < frame.packed.size(); ++k) {
      const uint32_t value = paletteValue(mesh, frame.packed[k].colourIndex);
      // kPlainWhite is not one of these, so it decodes as an ordinary vertex.
      if (value == kMarkerStrip || value == kMarkerTriangles || value == kMarkerFan) {
        mode = value == kMarkerStrip ? Mode::kStrip : value == kMarkerFan ? Mode::kFan : Mode::kTriangles;
        count = 0;
        parity = 0;
        continue;
      }
      window[count++] = decodeRecord(mesh, frame, k);
      if (count < 3) continue;
      frame.triangles.insert(frame.triangles.end(), window, window + 3);
      switch (mode) {
        case Mode::kTriangles:
          count = 0;
          break;
        case Mode::kFan:
          // In a fan, window[0] stays the hub. Example: A B C D gives ABC, then ACD.
          window[1] = window[2];
          count = 2;
          break;
        case Mode::kStrip:
          // In a strip, alternate slots are replaced to keep the winding consistent. Example: A B
          // C D E gives ABC, then C B D, then C D E.
          window[parity == 0 ? 0 : 1] = window[2];
          parity ^= 1;
          count = 2;
          break;
      }
    }
  }
  if (mesh.frames.empty()) {
    mesh.workVertices.clear();
  } else {
    // The work vertices start as frame 0's triangle list.
    mesh.workVertices = mesh.frames[0].triangles;
  }
  // 0x00FFFFFF is plain white as a colour, so it counts as no colour, like markers and
  // kPlainWhite.
  mesh.hasColours = std::any_of(mesh.palette.begin(), mesh.palette.end(),
                                [](uint32_t value) { return !isWhiteValue(value) && value != 0x00FFFFFFu; });
}

// The centre is the mean over triangle-list entries, so a vertex shared by several triangles
// weighs more. An empty list gives centre 0 and radius 0.
void computeBounds(MeshObject& mesh) {
  for (MeshFrame& frame : mesh.frames) {
    float sum[3] = {0, 0, 0};
    for (const RenderVertex& v : frame.triangles)
      for (int axis = 0; axis < 3; ++axis) sum[axis] += v.position[axis];
    const float count = static_cast<float>(frame.triangles.size());
    for (int axis = 0; axis < 3; ++axis) frame.centre[axis] = frame.triangles.empty() ? 0.0f : sum[axis] / count;
    float radius = 0;
    for (const RenderVertex& v : frame.triangles) {
      const float dx = v.position[0] - frame.centre[0];
      const float dy = v.position[1] - frame.centre[1];
      const float dz = v.position[2] - frame.centre[2];
      const float squared = dx * dx + dy * dy + dz * dz;
      // Squared distances of 1e-7 or less count as 0.
      const float distance = static_cast<double>(squared) > 1e-7 ? std::sqrt(squared) : 0.0f;
      radius = std::max(radius, distance);
    }
    frame.radius = radius;
  }
}

void clearMesh(MeshObject& mesh, bool release) {
  if (release) {
    // Swapping with empty vectors frees the storage; the clear branch below keeps the capacity of
    // the mesh-level lists.
    std::vector<MeshFrame>().swap(mesh.frames);
    std::vector<RenderVertex>().swap(mesh.workVertices);
    std::vector<float>().swap(mesh.texU);
    std::vector<float>().swap(mesh.texV);
    std::vector<uint32_t>().swap(mesh.palette);
    if (auto* meshX = dynamic_cast<MeshObjectX*>(&mesh); meshX != nullptr && meshX->textureName != 0) {
      glDeleteTextures(1, &meshX->textureName);
      meshX->textureName = 0;
    }
  } else {
    for (MeshFrame& frame : mesh.frames) {
      frame.expanded.clear();
      frame.triangles.clear();
      frame.packed.clear();
    }
    mesh.frames.clear();
    mesh.workVertices.clear();
    mesh.texU.clear();
    mesh.texV.clear();
    mesh.palette.clear();
  }
  // Both branches leave normals to be generated again.
  mesh.normalsReady = false;
}
