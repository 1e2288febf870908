// Fuzz target: the OBJ converter of tools/objconvert (parsing, triangulation, encoding).
#include <cstdint>
#include <string>

#include "tools/objconvert/ObjConverter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MeshObjectX mesh;
  std::string error;
  ObjConversion options;
  options.flipV = size % 2 == 0;
  convertObj(std::string(reinterpret_cast<const char*>(data), size), options, mesh, error);
  return 0;
}
