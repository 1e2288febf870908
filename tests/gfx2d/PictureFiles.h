// Small picture files built in memory for loader tests: BMP bytes by hand, PNG through libpng.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Bytes of a BMP file: header with the given fields, then palette and pixel bytes as given.
inline std::vector<uint8_t> bmpBytes(int32_t width, int32_t height, uint16_t bits, const std::vector<uint8_t>& palette,
                                     const std::vector<uint8_t>& pixelData, int64_t offsetOverride = -1) {
  // 54 zero bytes make a 14-byte file header and a 40-byte info header, so every field not set
  // below, such as compression, stays 0.
  std::vector<uint8_t> out(54, 0);
  // Writes v little-endian starting at byte at.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  // By default the pixel data follows the headers and the palette. An override may point anywhere,
  // even inside the headers.
  const uint32_t offset = offsetOverride >= 0 ? static_cast<uint32_t>(offsetOverride) : 54 + palette.size();
  put32(2, static_cast<uint32_t>(offset + pixelData.size()));
  put32(10, offset);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  // The cast keeps the sign bits, so a negative height reaches the file as given.
  put32(22, static_cast<uint32_t>(height));
  // Planes is 1 at byte 26, and bits per pixel fills the two bytes at 28.
  out[26] = 1;
  out[28] = static_cast<uint8_t>(bits);
  out[29] = static_cast<uint8_t>(bits >> 8);
  out.insert(out.end(), palette.begin(), palette.end());
  out.insert(out.end(), pixelData.begin(), pixelData.end());
  return out;
}

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  // Nothing is written for an empty vector, which leaves an empty file.
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

inline std::vector<uint8_t> readBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  // A missing file gives an empty vector.
  if (f == nullptr) return bytes;
  int c;
  while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
  std::fclose(f);
  return bytes;
}

// Writes a PNG with the given colour type and depth; samples holds the packed row bytes.
inline void writePng(const std::string& path, int32_t w, int32_t h, int colourType, int depth,
                     const std::vector<uint8_t>& samples, const std::vector<png_color>& palette = {},
                     const std::vector<uint8_t>& trns = {}) {
  FILE* f = std::fopen(path.c_str(), "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, depth, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  // tRNS holds one alpha per palette entry, in palette order.
  if (!trns.empty()) png_set_tRNS(png, info, trns.data(), static_cast<int>(trns.size()), nullptr);
  png_write_info(png, info);
  // samples must hold h rows of equal packed length, each rowBytes = samples.size() / h bytes.
  const size_t rowBytes = samples.size() / h;
  for (int32_t y = 0; y < h; ++y) png_write_row(png, samples.data() + rowBytes * y);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}
