// The fuzz input as a read-only stdio stream, for loaders that read from FILE*.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

class MemoryFile {
 public:
  MemoryFile(const uint8_t* data, size_t size) : bytes(data, data + size) {
    // fmemopen refuses an empty buffer; an empty input is an empty file.
    file = bytes.empty() ? std::fopen("/dev/null", "r") : fmemopen(bytes.data(), bytes.size(), "r");
  }
  ~MemoryFile() {
    if (file != nullptr) std::fclose(file);
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  FILE* get() const { return file; }

 private:
  std::vector<uint8_t> bytes;
  FILE* file = nullptr;
};
