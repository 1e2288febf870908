// Picture decoding: BMP (our own reader) and PNG (libpng) into an 8-bit RGBA picture.
//
// Owns the decoders and the RgbaImage they fill; does not own sprites (convertImage turns a picture
// into one) nor path resolution (callers resolve names first). Both decoders take a key colour
// number (R + 256 G + 65536 B) or -1: pixels of exactly that colour become fully transparent.
#pragma once

#include <cstdint>
#include <cstdio>

// Largest picture side either decoder accepts.
inline constexpr int32_t kMaxPictureSide = 16384;
// Largest pixel count either decoder accepts (64 MB of RGBA). Upper memory, where every picture
// ends up, could not hold even half of it as a sprite.
inline constexpr int64_t kMaxPicturePixels = int64_t{1} << 24;

// A decoded picture: rows top to bottom, bytes R, G, B, A per pixel, on the ordinary heap.
struct RgbaImage {
  int32_t width = 0;
  int32_t height = 0;
  uint8_t* rgba = nullptr;

  RgbaImage() = default;
  RgbaImage(const RgbaImage&) = delete;
  RgbaImage& operator=(const RgbaImage&) = delete;
  ~RgbaImage() { reset(); }

  // Frees the pixels; the picture becomes empty.
  void reset();
  // Makes a zero-filled w x h picture; false (and empty) when the storage cannot be had.
  bool allocate(int32_t w, int32_t h);
};

// Decodes the BMP file at path (opened with openFileAnyCase); false and an empty image on failure.
bool loadBmp(RgbaImage& image, const char* path, int32_t key);
// Decodes the PNG file at path (opened as given); false and an empty image on failure.
bool loadPng(RgbaImage& image, const char* path, int32_t key);

// Decodes an open picture file as BMP and, when that fails, from its first byte again as PNG.
// path only names the file in messages. False and an empty image when neither decodes.
bool decodePicture(RgbaImage& image, FILE* file, const char* path, int32_t key);
// decodePicture of the file at path, opened once with openFileAnyCase.
bool loadPicture(RgbaImage& image, const char* path, int32_t key);

// The decoders proper, reading from an open stream positioned at the file's first byte.
bool decodeBmp(RgbaImage& image, FILE* file, int32_t key);
// path only names the file in messages.
bool decodePng(RgbaImage& image, FILE* file, const char* path, int32_t key);
