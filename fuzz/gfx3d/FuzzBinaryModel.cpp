// Fuzz target: the binary model loader, then everything that reads a loaded mesh (triangle
// building, bounds, encoding back).
#include <cstdint>
#include <cstdio>

#include "gfx3d/ModelFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The loader reports failures on standard output; keep the fuzzer's own output readable.
  std::freopen("/dev/null", "w", stdout);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MeshObjectX mesh;
  if (loadModelBytes(mesh, data, size, "fuzz", true)) {
    buildTriangles(mesh);
    computeBounds(mesh);
    encodeModel(mesh);
  }
  return 0;
}
