// The text model ("DDDA"): parsing into a text-model buffer, and conversion of that buffer into a
// mesh's expanded frames (one triangle fan per face) ready for compressFrames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "gfx3d/Mesh.h"

// What a text model holds, as read. Faces, corners and frames are kept in flat lists, so the
// memory taken grows with the entries the text declares and nothing else.
struct TextModel {
  struct Face {
    int red = 0, green = 0, blue = 0;
    uint32_t firstCorner = 0;  // into corners
    uint32_t cornerCount = 0;
  };
  struct Corner {
    int vertexIndex = 0;
    int texCoordIndex = 0;
  };
  struct Vertex {
    float position[3] = {0, 0, 0};
    float normal[3] = {0, 0, 0};
  };
  float version = 0;
  bool hasNormals = false;
  std::vector<float> texU, texV;
  std::vector<Face> faces;
  std::vector<Corner> corners;
  std::vector<uint32_t> frameStarts;  // frame k's vertices begin at vertices[frameStarts[k]]
  std::vector<Vertex> vertices;       // every frame's vertices, frame after frame

  size_t frameCount() const { return frameStarts.size(); }
  // The vertices of frame k.
  std::span<const Vertex> frame(size_t k) const;
  // The corners of a face.
  std::span<const Corner> cornersOf(const Face& face) const;
  // Bytes the lists hold.
  uint64_t heldBytes() const;
};

enum class TextModelResult {
  kLoaded,
  kBadText,   // not a text model, or one that breaks its own form
  kTooLarge,  // well formed, but its lists would take more than the memory allowed
};

// Parses a text model from its bytes, its lists taking at most memoryLimit bytes. kBadText when
// the first token is not "DDDA", the version exceeds 1.1, a count is negative or larger than the
// rest of the text can hold, or the text ends early.
TextModelResult parseModelText(TextModel& model, const char* text, size_t size, uint64_t memoryLimit);

// parseModelText with no limit beyond the text's own size: true when loaded.
bool loadModelText(TextModel& model, const char* text, size_t size);

// Bytes that convertText and the mesh built from it (encoded records, triangle lists and work
// vertices) take, the expanded vertices included, computed from the model's counts alone.
uint64_t convertedBytes(const TextModel& model);

// Fills mesh's frames with expanded vertices: per face a fan marker, then one vertex per corner.
// Without normals in the file, each frame's normals are computed from its faces. False (mesh left
// for the caller to clear) when a face names a vertex or texture coordinate outside its table.
bool convertText(const TextModel& model, MeshObject& mesh);
