// The line document cache: selection, loading and write-back.
//
// File format read by loadFrom: text lines ended by LF or CR LF, read 1023 bytes at a time (a
// longer line continues in the next slot), at most 256 lines; anything after line 256 is not
// read. A NUL byte ends the text of its line. Any byte sequence loads; the reader cannot write
// past its 1024-byte line buffer (readTextLine in FileChannels.cpp).
#include "files/LineDocument.h"

#include <algorithm>

#include "files/FileChannels.h"
#include "files/FileResolver.h"
#include "runtime/RuntimeError.h"

LineDocument lineDocument;

LineDocument::~LineDocument() { writeBack(); }

void LineDocument::clear() {
  for (std::string& line : lines) line.clear();
  changed = false;
  lastLine = 0;
  fileName.clear();
}

void LineDocument::writeBack() const {
  if (fileName.empty() || !changed) return;
  FILE* file = openFileAnyCase(fileName.c_str(), "wb");
  if (file == nullptr) return;
  for (int k = 0; k <= lastLine; ++k) {
    std::fwrite(lines[k].data(), 1, lines[k].size(), file);
    std::fputs("\r\n", file);
  }
  std::fclose(file);
}

bool LineDocument::select(const char* name) {
  if (fileName == name) return true;
  writeBack();
  clear();
  fileName = name;
  char resolved[kResolvedPathSize];
  FILE* file = resolveFileName(name, resolved) ? openFileAnyCase(resolved, "rb") : nullptr;
  if (file == nullptr) {
    recordRuntimeError(kChannelIoError);
    return false;
  }
  loadFrom(file);
  std::fclose(file);
  return true;
}

void LineDocument::loadFrom(FILE* file) {
  char line[kLineBufferSize];
  for (int k = 0; k < kLineCount && readTextLine(file, line); ++k) {
    lines[k] = line;
    lastLine = k;
  }
}

void LineDocument::setLine(int index, const char* text) {
  std::string& line = lines[index];
  line.assign(text, std::min(std::char_traits<char>::length(text), kLineLength));
  lastLine = std::max(lastLine, index);
  changed = true;
}
