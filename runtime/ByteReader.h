// Bounded reading of numbers and bytes out of a buffer: the one way the parsers of outside data
// (pictures, models, pack files, channels, network records, sound files) take values out of it.
//
// Numbers are little-endian unless the name ends in "Be". A read never touches a byte outside the
// buffer: when fewer bytes remain than asked, it reads nothing, gives 0 and the reader fails for
// good (ok() stays false, every later read gives 0), so a parser may read a whole header and check
// once. The reader owns nothing; the buffer must outlive it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class ByteReader {
 public:
  ByteReader(const void* data, size_t size) : data(static_cast<const uint8_t*>(data)), length(size) {}

  size_t size() const { return length; }
  size_t position() const { return at; }
  size_t remaining() const { return length - at; }
  bool ok() const { return good; }
  // Whether count bytes remain (a reader that failed has none).
  bool has(size_t count) const { return good && count <= remaining(); }

  // Moves to offset from the start; past the end the reader fails.
  bool seek(size_t offset) {
    if (!good || offset > length) return fail();
    at = offset;
    return true;
  }
  bool skip(size_t count) {
    if (!has(count)) return fail();
    at += count;
    return true;
  }
  // Copies count bytes out; on a short buffer nothing is copied and out is left as it was.
  bool bytes(void* out, size_t count) {
    if (!has(count)) return fail();
    if (count > 0) std::memcpy(out, data + at, count);
    at += count;
    return true;
  }
  // The next count bytes in place (and moves past them), or null when fewer remain.
  const uint8_t* take(size_t count) {
    if (!has(count)) {
      fail();
      return nullptr;
    }
    const uint8_t* here = data + at;
    at += count;
    return here;
  }

  uint8_t u8() { return static_cast<uint8_t>(little(1)); }
  uint16_t u16() { return static_cast<uint16_t>(little(2)); }
  uint32_t u24() { return static_cast<uint32_t>(little(3)); }
  uint32_t u32() { return static_cast<uint32_t>(little(4)); }
  uint64_t u64() { return little(8); }
  int32_t i32() { return static_cast<int32_t>(u32()); }
  float f32() {
    const uint32_t bits = u32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  double f64() {
    const uint64_t bits = u64();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  uint16_t u16Be() { return static_cast<uint16_t>(big(2)); }
  uint32_t u24Be() { return static_cast<uint32_t>(big(3)); }
  uint32_t u32Be() { return static_cast<uint32_t>(big(4)); }

  // The little-endian number of count (1 ... 8) bytes at p, for callers that hold a checked
  // pointer already (a row taken with take()).
  static uint64_t littleAt(const uint8_t* p, size_t count) {
    uint64_t value = 0;
    for (size_t i = count; i-- > 0;) value = value << 8 | p[i];
    return value;
  }
  static uint64_t bigAt(const uint8_t* p, size_t count) {
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i) value = value << 8 | p[i];
    return value;
  }

 private:
  bool fail() {
    good = false;
    return false;
  }
  uint64_t little(size_t count) {
    const uint8_t* p = take(count);
    return p != nullptr ? littleAt(p, count) : 0;
  }
  uint64_t big(size_t count) {
    const uint8_t* p = take(count);
    return p != nullptr ? bigAt(p, count) : 0;
  }

  const uint8_t* data;
  size_t length;
  size_t at = 0;
  bool good = true;
};
