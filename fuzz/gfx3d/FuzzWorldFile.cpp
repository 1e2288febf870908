// Fuzz target: the world file's lists.
#include <cstdint>

#include "gfx3d/WorldFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WorldDescription world;
  parseWorldFile("dir/world.ddw", reinterpret_cast<const char*>(data), size, world);
  return 0;
}
