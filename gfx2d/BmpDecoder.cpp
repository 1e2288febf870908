// Uncompressed Windows BMP into RgbaImage.
//
// Format: a 14-byte file header ("BM", pixel-data offset as uint32 at byte 10), then (offset - 14)
// bytes of information header and palette: width int32 at 4, height int32 at 8 (its absolute value
// is used, the sign is otherwise ignored, so a top-down file loads upside down), bits per pixel
// uint16 at 14, palette at 40 (blue, green, red, reserved per entry). The compression field is not
// examined. 8, 24 and 32 bits per pixel only; rows are stored bottom-up, padded to 4 bytes; 24/32-bit
// pixels are blue, green, red (a fourth byte is ignored).
//
// Limits: width 1 ... 16384, height 1 ... 16384, at most kMaxPicturePixels pixels; the information
// header must hold its 40 bytes (an offset inside the headers fails).
//
// Failure: a wrong signature, an unsupported depth, a size outside the limits, any read shorter than
// asked, or a palette index past the entries the file holds gives false and an empty picture, with
// no message.
//
// Trust: none. Every length is checked against the bytes left in the file before anything of that
// length is allocated, so a header can never make the loader allocate more than the file could fill.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "files/FileResolver.h"
#include "gfx2d/ImageLoader.h"

namespace {

constexpr int32_t kFileHeaderBytes = 14;
constexpr int32_t kInfoHeaderBytes = 40;

uint32_t readU32(const uint8_t* p) {
  return p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Bytes from the current position to the end of the stream, or -1 if it cannot be told.
int64_t bytesLeft(FILE* file) {
  const long here = std::ftell(file);
  if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long end = std::ftell(file);
  if (end < 0 || std::fseek(file, here, SEEK_SET) != 0) return -1;
  return end - here;
}

// Reads exactly n bytes into a new buffer, or null when the stream holds fewer.
std::unique_ptr<uint8_t[]> readExactly(FILE* file, int64_t n) {
  const int64_t left = bytesLeft(file);
  if (n < 0 || left < n) return nullptr;
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[static_cast<size_t>(n > 0 ? n : 1)]);
  if (!buffer || std::fread(buffer.get(), 1, static_cast<size_t>(n), file) != static_cast<size_t>(n)) return nullptr;
  return buffer;
}

}  // namespace

void RgbaImage::reset() {
  std::free(rgba);
  rgba = nullptr;
  width = 0;
  height = 0;
}

bool RgbaImage::allocate(int32_t w, int32_t h) {
  reset();
  if (w <= 0 || h <= 0 || static_cast<int64_t>(w) * h > kMaxPicturePixels) return false;
  rgba = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(w) * h, 4));
  if (rgba == nullptr) return false;
  width = w;
  height = h;
  return true;
}

bool decodeBmp(RgbaImage& image, FILE* file, int32_t key) {
  image.reset();
  uint8_t fileHeader[kFileHeaderBytes];
  if (std::fread(fileHeader, 1, sizeof fileHeader, file) != sizeof fileHeader) return false;
  if (readU16(fileHeader) != 0x4D42) return false;
  const int64_t infoBytes = static_cast<int64_t>(readU32(fileHeader + 10)) - kFileHeaderBytes;
  if (infoBytes < kInfoHeaderBytes) return false;
  const std::unique_ptr<uint8_t[]> info = readExactly(file, infoBytes);
  if (!info) return false;

  const int64_t width = static_cast<int32_t>(readU32(info.get() + 4));
  const int64_t height = std::llabs(static_cast<int32_t>(readU32(info.get() + 8)));
  const int32_t bits = readU16(info.get() + 14);
  if (bits != 8 && bits != 24 && bits != 32) return false;
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide ||
      width * height > kMaxPicturePixels)
    return false;

  const int64_t bytesPerPixel = bits / 8;
  const int64_t rowSize = (width * bytesPerPixel + 3) & ~int64_t{3};
  const std::unique_ptr<uint8_t[]> data = readExactly(file, rowSize * height);
  if (!data) return false;

  const uint8_t* palette = info.get() + kInfoHeaderBytes;
  const int64_t paletteEntries = (infoBytes - kInfoHeaderBytes) / 4;
  if (!image.allocate(static_cast<int32_t>(width), static_cast<int32_t>(height))) return false;

  for (int64_t i = 0; i < height; ++i) {
    const uint8_t* s = data.get() + (height - 1 - i) * rowSize;
    uint8_t* d = image.rgba + i * width * 4;
    for (int64_t x = 0; x < width; ++x, d += 4) {
      uint8_t r, g, b;
      if (bits == 8) {
        const uint8_t index = s[x];
        if (index >= paletteEntries) {
          image.reset();
          return false;
        }
        b = palette[index * 4];
        g = palette[index * 4 + 1];
        r = palette[index * 4 + 2];
      } else {
        const uint8_t* p = s + x * bytesPerPixel;
        b = p[0];
        g = p[1];
        r = p[2];
      }
      if (key != -1 && (r | (g << 8) | (b << 16)) == key) continue;  // stays all 0: transparent
      d[0] = r;
      d[1] = g;
      d[2] = b;
      d[3] = 255;
    }
  }
  return true;
}

bool loadBmp(RgbaImage& image, const char* path, int32_t key) {
  image.reset();
  FILE* file = openFileAnyCase(path, "rb");
  if (file == nullptr) return false;
  const bool ok = decodeBmp(image, file, key);
  std::fclose(file);
  return ok;
}
