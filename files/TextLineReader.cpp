// The shared text line reader. See TextLineReader.h.
#include "files/TextLineReader.h"

#include <cstring>

bool readTextLine(FILE* file, char* line, bool* lost) {
  // fgets writes a NUL right after the bytes it read and nothing beyond, so with a non-zero
  // filling the last NUL in the buffer marks where the read ended, whatever the bytes were.
  std::memset(line, 1, kLineBufferSize);
  if (std::fgets(line, static_cast<int>(kLineBufferSize), file) == nullptr) {
    std::memset(line, 0, kLineBufferSize);
    return false;
  }
  char* end = static_cast<char*>(memrchr(line, '\0', kLineBufferSize));
  const size_t length = static_cast<size_t>(end - line);
  std::memset(end, 0, kLineBufferSize - length);
  if (lost != nullptr) {
    if (std::strlen(line) < length) *lost = true;
    if (length == kLineBufferSize - 1 && line[length - 1] != '\n') {
      const int next = std::fgetc(file);
      if (next != EOF) {
        *lost = true;
        std::ungetc(next, file);
      }
    }
  }
  if (char* feed = std::strchr(line, '\n')) {
    *feed = '\0';
    if (feed > line && feed[-1] == '\r') feed[-1] = '\0';
  }
  return true;
}
