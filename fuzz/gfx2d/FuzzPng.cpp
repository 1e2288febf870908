// Fuzz target: the PNG decoder (libpng with our transformations and limits) on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "gfx2d/ImageLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (file == nullptr) return 0;
  RgbaImage image;
  decodePng(image, file, "fuzz.png", 0x8000FF);
  std::fclose(file);
  return 0;
}
