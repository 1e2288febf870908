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
#include "files/TextLineReader.h"
#include "runtime/RuntimeError.h"

LineDocument lineDocument;

LineDocument::~LineDocument() { writeBack(); }

void LineDocument::clear() {
  for (std::string& line : lines) line.clear();
  changed = false;
  keepsUnreadText = false;
  lastLine = 0;
  fileName.clear();
  selectFolder.clear();
}

bool LineDocument::writeBack() const {
  if (fileName.empty() || !changed) return true;
  if (keepsUnreadText) {
    recordRuntimeError(kChannelIoError);
    return false;
  }
  FileReplacement replacement;
  if (!replacement.begin(pathSeenFrom(fileName, selectFolder).c_str())) return false;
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
  selectFolder = workingFolder();
  const ResolvedFile file = openDataFile(name);
  if (!file) {
    // Something that exists but cannot be read must not be replaced by what the program writes.
    struct stat status;
    keepsUnreadText = stat(name, &status) == 0;
    recordRuntimeError(kChannelIoError);
    return false;
  }
  loadFrom(file.file());
  return true;
}

void LineDocument::loadFrom(FILE* file) {
  char line[kLineBufferSize];
  bool lost = false;
  int k = 0;
  for (; k < kLineCount && readTextLine(file, line, &lost); ++k) {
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
