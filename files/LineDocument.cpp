// The line document cache: selection, loading and write-back.
//
// File format read by loadFrom: text lines ended by LF or CR LF, read 1023 bytes at a time (a
// longer line continues in the next slot), at most 256 lines; anything after line 256 is not
// read. A NUL byte ends the text of its line. Any byte sequence loads; the reader cannot write
// past its 1024-byte line buffer.
//
// The write-back writes the slots, so it can only give back a file that the slots hold whole. A
// file with more than 256 lines, a line longer than a slot or a NUL byte would come back cut, and
// the load notes it (keepsUnreadText): such a document is never written back, and the refusal is
// noted as error code 3 with the program going on, as for a document that cannot be loaded.
#include "files/LineDocument.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "files/FileChannels.h"
#include "files/FileReplacement.h"
#include "files/FileResolver.h"
#include "runtime/RuntimeError.h"

LineDocument lineDocument;

namespace {

// Reads one line as readTextLine does (into kLineBufferSize bytes, cut at its line feed and a
// carriage return right before it) and tells whether its text lost anything: a NUL byte inside
// what was read, or a line too long for one read that continues in the next.
bool readDocumentLine(FILE* file, char* line, bool& lost) {
  // fgets writes a NUL right after the bytes it read and nothing beyond, so with a non-zero
  // filling the last NUL in the buffer marks where the read ended, whatever the bytes were.
  std::memset(line, 1, kLineBufferSize);
  if (std::fgets(line, static_cast<int>(kLineBufferSize), file) == nullptr) {
    line[0] = '\0';
    return false;
  }
  const char* end = static_cast<const char*>(memrchr(line, '\0', kLineBufferSize));
  const size_t length = static_cast<size_t>(end - line);
  if (std::strlen(line) < length) lost = true;
  if (length == kLineBufferSize - 1 && line[length - 1] != '\n') {
    const int next = std::fgetc(file);
    if (next != EOF) {
      lost = true;
      std::ungetc(next, file);
    }
  }
  if (char* feed = std::strchr(line, '\n')) {
    *feed = '\0';
    if (feed > line && feed[-1] == '\r') feed[-1] = '\0';
  }
  return true;
}

}  // namespace

LineDocument::~LineDocument() { writeBack(); }

void LineDocument::clear() {
  for (std::string& line : lines) line.clear();
  changed = false;
  keepsUnreadText = false;
  lastLine = 0;
  fileName.clear();
}

bool LineDocument::writeBack() const {
  if (fileName.empty() || !changed) return true;
  if (keepsUnreadText) {
    recordRuntimeError(kChannelIoError);
    return false;
  }
  FileReplacement replacement;
  if (!replacement.begin(fileName.c_str())) return false;
  FILE* file = replacement.stream();
  for (int k = 0; k <= lastLine; ++k) {
    std::fwrite(lines[k].data(), 1, lines[k].size(), file);
    std::fputs("\r\n", file);
  }
  if (!replacement.commit()) {
    recordRuntimeError(kChannelIoError);
    return false;
  }
  return true;
}

bool LineDocument::select(const char* name) {
  if (fileName == name) return true;
  writeBack();
  clear();
  fileName = name;
  char resolved[kResolvedPathSize];
  FILE* file = resolveFileName(name, resolved) ? openFileAnyCase(resolved, "rb") : nullptr;
  if (file == nullptr) {
    // Something that exists but cannot be read must not be replaced by what the program writes.
    struct stat status;
    keepsUnreadText = stat(name, &status) == 0;
    recordRuntimeError(kChannelIoError);
    return false;
  }
  loadFrom(file);
  std::fclose(file);
  return true;
}

void LineDocument::loadFrom(FILE* file) {
  char line[kLineBufferSize];
  bool lost = false;
  int k = 0;
  for (; k < kLineCount && readDocumentLine(file, line, lost); ++k) {
    lines[k] = line;
    lastLine = k;
  }
  if (k == kLineCount && std::fgetc(file) != EOF) lost = true;
  if (std::ferror(file)) lost = true;
  if (lost) keepsUnreadText = true;
}

void LineDocument::setLine(int index, const char* text) {
  std::string& line = lines[index];
  line.assign(text, std::min(std::char_traits<char>::length(text), kLineLength));
  lastLine = std::max(lastLine, index);
  changed = true;
}
