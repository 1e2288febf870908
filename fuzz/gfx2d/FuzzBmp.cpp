// Fuzz target: the BMP decoder on arbitrary bytes, then the conversion of what it accepts.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "gfx2d/ImageLoader.h"
#include "gfx2d/Sprite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (file == nullptr) return 0;
  RgbaImage image;
  if (decodeBmp(image, file, 0x8000FF) && static_cast<int64_t>(image.width) * image.height <= 1 << 20) {
    Sprite sprite;
    convertImage(sprite, image);
    releaseSprite(sprite);
  }
  std::fclose(file);
  return 0;
}
