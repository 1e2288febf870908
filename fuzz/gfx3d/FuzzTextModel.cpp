// Fuzz target: the text model parser, its conversion and encoding, and triangle building, with
// the memory checks a loader makes before converting.
#include <cstdint>

#include "gfx3d/TextModel.h"

namespace {

// Smaller than a loader's limit, so that every input runs quickly.
constexpr uint64_t kFuzzMemoryLimit = 32u << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TextModel model;
  if (parseModelText(model, reinterpret_cast<const char*>(data), size, kFuzzMemoryLimit) != TextModelResult::kLoaded)
    return 0;
  if (convertedBytes(model) > kFuzzMemoryLimit - model.heldBytes()) return 0;
  MeshObjectX mesh;
  if (convertText(model, mesh) && compressFrames(mesh)) {
    buildTriangles(mesh);
    computeBounds(mesh);
  }
  return 0;
}
