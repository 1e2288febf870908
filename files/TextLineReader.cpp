// The shared text line reader. See TextLineReader.h.
#include "files/TextLineReader.h"

#include <cstring>

namespace {

// Cuts the line at its first line feed and at a carriage return right before it.
void cutLineEnd(char* line) {
  char* feed = std::strchr(line, '\n');
  if (feed == nullptr) return;
  *feed = '\0';
  if (feed > line && feed[-1] == '\r') feed[-1] = '\0';
}

}  // namespace

bool readTextLine(FILE* file, char* line, bool* lost) {
  if (lost == nullptr) {
    // fgets ends what it read with a NUL; the last byte is set for the reads that stop short.
    line[kLineBufferSize - 1] = '\0';
    if (std::fgets(line, static_cast<int>(kLineBufferSize), file) == nullptr) {
      line[0] = '\0';
      return false;
    }
    cutLineEnd(line);
    return true;
  }
  // fgets writes a NUL right after the bytes it read and nothing beyond, so with a non-zero
  // filling the last NUL in the buffer marks where the read ended, whatever the bytes were.
  std::memset(line, 1, kLineBufferSize);
  if (std::fgets(line, static_cast<int>(kLineBufferSize), file) == nullptr) {
    line[0] = '\0';
    line[kLineBufferSize - 1] = '\0';
    return false;
  }
  char* end = static_cast<char*>(memrchr(line, '\0', kLineBufferSize));
  const size_t length = static_cast<size_t>(end - line);
  line[kLineBufferSize - 1] = '\0';
  if (std::strlen(line) < length) *lost = true;
  if (length == kLineBufferSize - 1 && line[length - 1] != '\n') {
    const int next = std::fgetc(file);
    if (next != EOF) {
      *lost = true;
      std::ungetc(next, file);
    }
  }
  cutLineEnd(line);
  return true;
}
