// Fuzz target: the text model parser, its conversion and encoding, and triangle building.
#include <cstdint>

#include "gfx3d/TextModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TextModel model;
  if (!loadModelText(model, reinterpret_cast<const char*>(data), size)) return 0;
  MeshObjectX mesh;
  if (convertText(model, mesh) && compressFrames(mesh)) {
    buildTriangles(mesh);
    computeBounds(mesh);
  }
  return 0;
}
