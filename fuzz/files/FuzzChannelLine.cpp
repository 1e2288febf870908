// Fuzzes the channel line reader: every line fits its buffer and has no line feed left in it.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "files/FileChannels.h"
#include "fuzz/files/MemoryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryFile input(data, size);
  if (input.get() == nullptr) return 0;
  char line[kLineBufferSize];
  while (readTextLine(input.get(), line)) {
    if (line[kLineBufferSize - 1] != '\0' || std::strchr(line, '\n') != nullptr) std::abort();
  }
  return 0;
}
