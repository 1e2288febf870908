// The text model ("DDDA"): parsing into a text-model buffer, and conversion of that buffer into a
// mesh's expanded frames (one triangle fan per face) ready for compressFrames.
#pragma once

#include <cstddef>
#include <vector>

#include "gfx3d/Mesh.h"

// What a text model holds, as read.
struct TextModel {
  struct Face {
    int red = 0, green = 0, blue = 0;
    std::vector<int> vertexIndices;
    std::vector<int> texCoordIndices;
  };
  struct Vertex {
    float position[3] = {0, 0, 0};
    float normal[3] = {0, 0, 0};
  };
  float version = 0;
  bool hasNormals = false;
  std::vector<float> texU, texV;
  std::vector<Face> faces;
  std::vector<std::vector<Vertex>> frames;
};

// Parses a text model from its bytes. False when the first token is not "DDDA", the version
// exceeds 1.1, a count is negative or larger than the text can hold, or the text ends early.
bool loadModelText(TextModel& model, const char* text, size_t size);

// Fills mesh's frames with expanded vertices: per face a fan marker, then one vertex per corner.
// Without normals in the file, each frame's normals are computed from its faces. False (mesh left
// for the caller to clear) when a face names a vertex or texture coordinate outside its table.
bool convertText(const TextModel& model, MeshObject& mesh);
