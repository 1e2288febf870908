// Fuzzes the line document loader: at most 256 lines of at most 1023 characters each, and a
// document is marked as holding unread text exactly when its slots cannot give the input back.
#include <cstdint>
#include <cstdlib>
#include <string>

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
  // The write-back ends every slot with a line end: with CR LF read as LF, the slots joined are the
  // input, or the input plus one final line end, unless the load marked the document.
  std::string normalised;
  for (size_t i = 0; i < size; ++i)
    if (!(data[i] == '\r' && i + 1 < size && data[i + 1] == '\n')) normalised += static_cast<char>(data[i]);
  std::string joined;
  for (int k = 0; k <= document.lastLine; ++k) joined += document.lines[k] + "\n";
  const bool whole = joined == normalised || joined == normalised + "\n";
  if (document.keepsUnreadText == whole) std::abort();
  return 0;
}
