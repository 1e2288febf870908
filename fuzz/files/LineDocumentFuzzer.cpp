// Fuzzes the line document loader: at most 256 lines of at most 1023 characters each.
#include <cstdint>
#include <cstdlib>

#include "files/LineDocument.h"
#include "fuzz/files/MemoryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryFile input(data, size);
  if (input.get() == nullptr) return 0;
  LineDocument document;
  document.loadFrom(input.get());
  if (document.lastLine < 0 || document.lastLine >= LineDocument::kLineCount) std::abort();
  for (const auto& line : document.lines)
    if (line.size() > LineDocument::kLineLength) std::abort();
  return 0;
}
