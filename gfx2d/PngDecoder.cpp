// PNG into RgbaImage, through libpng.
//
// Format: whatever libpng reads. Palette pictures are expanded to RGB, grey below 8 bits to 8 bits,
// a tRNS chunk to an alpha channel, 16-bit channels reduced to 8 bits, interlaced pictures
// de-interlaced. The result must then be grey, RGB or RGBA of depth 8: grey with alpha (also grey
// with tRNS) fails without a message; another depth or colour type fails with a two-line message.
//
// Limits: libpng's user limits are set to 16384 x 16384, at most kMaxPicturePixels pixels, and a
// cap on ancillary chunk storage, so a header cannot make us allocate more than that.
//
// Failure: a damaged file makes libpng call our error routine, which jumps back here; everything
// allocated so far is freed and the result is false with an empty picture. libpng's own warnings
// and error texts are not printed.
//
// Trust: none beyond libpng's own checks; the row buffer is sized from libpng's row byte count
// after the transformations, plus spare bytes.
#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "gfx2d/ImageLoader.h"

namespace {

constexpr size_t kSpareRowBytes = 72;
constexpr png_alloc_size_t kChunkStorageLimit = 8u << 20;
constexpr png_uint_32 kChunkCacheLimit = 128;

void onPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onPngWarning(png_structp, png_const_charp) {}

// The part of decoding that libpng may leave by a long jump. Only plain pointers live across it,
// so no destructor is skipped; the caller frees what it returns through the out parameters.
bool readRows(png_structp png, png_infop info, FILE* file, const char* path, uint8_t** buffer, png_bytep** rows,
              png_uint_32* outWidth, png_uint_32* outHeight, int* outChannels) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
  png_set_chunk_cache_max(png, kChunkCacheLimit);
  png_set_chunk_malloc_max(png, kChunkStorageLimit);
  png_read_info(png, info);

  const int colourType = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_strip_16(png);
  if (depth < 8) png_set_packing(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  const int channels = png_get_channels(png, info);
  if (channels != 1 && channels != 3 && channels != 4) return false;
  const int finalDepth = png_get_bit_depth(png, info);
  if (finalDepth != 8) {
    std::printf("File %s has bit depth %d.\n", path, finalDepth);
    std::printf("Only bit depth of 8 is supported.\n");
    return false;
  }
  const int finalType = png_get_color_type(png, info);
  if (finalType != PNG_COLOR_TYPE_GRAY && finalType != PNG_COLOR_TYPE_RGB && finalType != PNG_COLOR_TYPE_RGB_ALPHA) {
    std::printf("File %s has unsupported color type.\n", path);
    std::printf("Types GRAY, RGB and RGB_ALPHA are supported.\n");
    return false;
  }
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (height == 0 || width == 0 || static_cast<int64_t>(width) * height > kMaxPicturePixels) return false;

  const size_t rowBytes = png_get_rowbytes(png, info);
  if (rowBytes < static_cast<size_t>(width) * channels) return false;
  *buffer = static_cast<uint8_t*>(std::malloc(rowBytes * height + kSpareRowBytes));
  *rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
  if (*buffer == nullptr || *rows == nullptr) return false;
  for (png_uint_32 y = 0; y < height; ++y) (*rows)[y] = *buffer + rowBytes * y;
  png_read_image(png, *rows);
  png_read_end(png, nullptr);
  *outWidth = width;
  *outHeight = height;
  *outChannels = channels;
  return true;
}

void convertRows(RgbaImage& image, const png_bytep* rows, int channels, int32_t key) {
  for (int32_t y = 0; y < image.height; ++y) {
    const uint8_t* s = rows[y];
    uint8_t* d = image.rgba + static_cast<size_t>(y) * image.width * 4;
    for (int32_t x = 0; x < image.width; ++x, d += 4) {
      if (channels == 4) {
        std::memcpy(d, s + x * 4, 4);
      } else if (channels == 3) {
        const uint8_t* p = s + x * 3;
        if (key != -1 && (p[0] | (p[1] << 8) | (p[2] << 16)) == key) continue;  // stays transparent
        d[0] = p[0];
        d[1] = p[1];
        d[2] = p[2];
        d[3] = 255;
      } else {
        d[0] = d[1] = d[2] = s[x];
        d[3] = 255;
      }
    }
  }
}

}  // namespace

bool decodePng(RgbaImage& image, FILE* file, const char* path, int32_t key) {
  image.reset();
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  uint8_t* buffer = nullptr;
  png_bytep* rows = nullptr;
  png_uint_32 width = 0, height = 0;
  int channels = 0;
  bool ok = readRows(png, info, file, path, &buffer, &rows, &width, &height, &channels);
  if (ok) ok = image.allocate(static_cast<int32_t>(width), static_cast<int32_t>(height));
  if (ok) convertRows(image, rows, channels, key);
  std::free(rows);
  std::free(buffer);
  png_destroy_read_struct(&png, &info, nullptr);
  return ok;
}

bool loadPng(RgbaImage& image, const char* path, int32_t key) {
  image.reset();
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  const bool ok = decodePng(image, file, path, key);
  std::fclose(file);
  return ok;
}
