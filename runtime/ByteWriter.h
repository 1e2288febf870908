// Little-endian writing of numbers and bytes: the one way our writers (pictures, models, channels,
// network records, tools) lay values out in the files and records they make.
//
// A writer either grows its own buffer (ByteWriter()) or fills a caller's fixed buffer
// (ByteWriter(out, size)). A fixed buffer is never written past: a write that does not fit writes
// nothing and the writer fails for good (ok() stays false), so a caller may write a whole record
// and check once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class ByteWriter {
 public:
  // Grows its own buffer (bytes()).
  ByteWriter() = default;
  // Fills out, at most size bytes.
  ByteWriter(void* out, size_t size) : fixed(static_cast<uint8_t*>(out)), capacity(size) {}

  bool ok() const { return good; }
  // Bytes written so far.
  size_t position() const { return fixed != nullptr ? at : grown.size(); }
  // The bytes of a growing writer.
  const std::vector<uint8_t>& bytes() const { return grown; }
  std::vector<uint8_t>& bytes() { return grown; }
  void reserve(size_t count) {
    if (fixed == nullptr) grown.reserve(count);
  }

  bool put(const void* source, size_t count) {
    uint8_t* to = room(count);
    if (to == nullptr) return false;
    if (count > 0) std::memcpy(to, source, count);
    return true;
  }
  bool zeros(size_t count) {
    uint8_t* to = room(count);
    if (to == nullptr) return false;
    if (count > 0) std::memset(to, 0, count);
    return true;
  }

  bool u8(uint32_t v) { return little(v, 1); }
  bool u16(uint32_t v) { return little(v, 2); }
  bool u24(uint32_t v) { return little(v, 3); }
  bool u32(uint32_t v) { return little(v, 4); }
  bool u64(uint64_t v) { return little(v, 8); }
  bool i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
  bool f32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return u32(bits);
  }
  bool f64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return u64(bits);
  }

  // Stores the low count (1 ... 8) bytes of value at p, little-endian.
  static void littleAt(uint8_t* p, uint64_t value, size_t count) {
    for (size_t i = 0; i < count; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
  }

 private:
  // Where the next count bytes go, or null (and failed) when a fixed buffer cannot take them.
  uint8_t* room(size_t count) {
    if (!good) return nullptr;
    if (fixed == nullptr) {
      grown.resize(grown.size() + count);
      return grown.data() + grown.size() - count;
    }
    if (count > capacity - at) {
      good = false;
      return nullptr;
    }
    uint8_t* to = fixed + at;
    at += count;
    return to;
  }
  bool little(uint64_t value, size_t count) {
    uint8_t* to = room(count);
    if (to == nullptr) return false;
    littleAt(to, value, count);
    return true;
  }

  std::vector<uint8_t> grown;
  uint8_t* fixed = nullptr;
  size_t capacity = 0;
  size_t at = 0;
  bool good = true;
};
