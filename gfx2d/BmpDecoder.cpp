// Uncompressed Windows BMP into RgbaImage, and the picture loader that tries BMP, then PNG.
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
#include "runtime/ByteReader.h"

namespace {

constexpr int32_t kFileHeaderBytes = 14;
constexpr int32_t kInfoHeaderBytes = 40;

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
  ByteReader header(fileHeader, sizeof fileHeader);
  const uint16_t signature = header.u16();
  header.seek(10);
  const int64_t infoBytes = static_cast<int64_t>(header.u32()) - kFileHeaderBytes;
  if (signature != 0x4D42 || infoBytes < kInfoHeaderBytes) return false;
  const std::unique_ptr<uint8_t[]> info = readExactly(file, infoBytes);
  if (!info) return false;

  ByteReader infoHeader(info.get(), static_cast<size_t>(infoBytes));
  infoHeader.seek(4);
  const int64_t width = infoHeader.i32();
  const int64_t height = std::llabs(infoHeader.i32());
  infoHeader.skip(2);
  const int32_t bits = infoHeader.u16();
  if (bits != 8 && bits != 24 && bits != 32) return false;
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide ||
      width * height > kMaxPicturePixels)
    return false;

  const int64_t bytesPerPixel = bits / 8;
  const int64_t rowSize = (width * bytesPerPixel + 3) & ~int64_t{3};
  const std::unique_ptr<uint8_t[]> data = readExactly(file, rowSize * height);
  if (!data) return false;
  ByteReader rows(data.get(), static_cast<size_t>(rowSize * height));

  infoHeader.seek(kInfoHeaderBytes);
  const int64_t paletteEntries = static_cast<int64_t>(infoHeader.remaining()) / 4;
  const uint8_t* palette = infoHeader.take(static_cast<size_t>(paletteEntries) * 4);
  if (!image.allocate(static_cast<int32_t>(width), static_cast<int32_t>(height))) return false;

  for (int64_t i = 0; i < height; ++i) {
    // Rows are stored bottom-up: picture row i is file row height - 1 - i.
    rows.seek(static_cast<size_t>((height - 1 - i) * rowSize));
    const uint8_t* s = rows.take(static_cast<size_t>(rowSize));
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

bool decodePicture(RgbaImage& image, FILE* file, const char* path, int32_t key) {
  if (file == nullptr) {
    image.reset();
    return false;
  }
  if (decodeBmp(image, file, key)) return true;
  if (std::fseek(file, 0, SEEK_SET) != 0) return false;
  return decodePng(image, file, path, key);
}

bool loadPicture(RgbaImage& image, const char* path, int32_t key) {
  image.reset();
  FILE* file = openFileAnyCase(path, "rb");
  if (file == nullptr) return false;
  const bool ok = decodePicture(image, file, path, key);
  std::fclose(file);
  return ok;
}
