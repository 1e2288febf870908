// The one 24-bit BMP writer: the display and sprite saving commands, the window's screenshots, the
// replay harness's frame dumps and the artwork generator all lay their pictures out through it.
//
// Format: a 14-byte file header ("BM", file size, two reserved 0 words, pixel-data offset 54), a
// 40-byte information header (width, positive height, 1 plane, 24 bits, no compression, image size
// 0, 10000 pixels a metre both ways, no palette), then the rows bottom row first, each pixel blue,
// green, red, each row padded with zeros to a multiple of 4 bytes.
//
// Header-only so that the build's own tools can use it without the engine library.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/ByteWriter.h"

inline constexpr uint32_t kBmpHeaderBytes = 54;

// Bytes of one stored row of a width-pixel 24-bit BMP: 3 a pixel, padded to a multiple of 4.
inline uint32_t bmp24RowBytes(int32_t width) { return (3u * static_cast<uint32_t>(width) + 3u) & ~3u; }

// Encodes a width x height picture. fillRow(y, bgr) writes the 3 x width bytes (blue, green, red
// per pixel) of picture row y, where row 0 is the top; it is called for every row, bottom first.
// Negative sizes count as 0.
template <typename FillRow>
std::vector<uint8_t> encodeBmp24(int32_t width, int32_t height, FillRow fillRow) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  const uint32_t rowBytes = bmp24RowBytes(width);
  ByteWriter out;
  out.reserve(kBmpHeaderBytes + static_cast<size_t>(rowBytes) * static_cast<uint32_t>(height));
  out.put("BM", 2);
  out.u32(kBmpHeaderBytes + rowBytes * static_cast<uint32_t>(height));
  out.u32(0);  // two reserved words
  out.u32(kBmpHeaderBytes);
  out.u32(40);
  out.i32(width);
  out.i32(height);  // positive: rows stored bottom-up
  out.u16(1);
  out.u16(24);
  out.u32(0);  // no compression
  out.u32(0);  // image size: may be 0 when uncompressed
  out.u32(10000);
  out.u32(10000);
  out.u32(0);
  out.u32(0);
  std::vector<uint8_t>& bytes = out.bytes();
  size_t at = bytes.size();
  bytes.resize(at + static_cast<size_t>(rowBytes) * static_cast<uint32_t>(height), 0);
  for (int32_t y = height - 1; y >= 0; --y, at += rowBytes) fillRow(y, bytes.data() + at);
  return std::move(bytes);
}
