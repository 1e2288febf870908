// The channel and line-addressed commands over the process-wide channel table and document.
#include "files/FileChannelCommands.h"

#include <cstdint>
#include <cstring>

#include "files/FileChannels.h"
#include "files/LineDocument.h"
#include "runtime/RuntimeError.h"

namespace {

// Little-endian bytes of the low count bytes of value.
void writeUnsigned(Number channel, Number value, size_t count) {
  // Bytes go least significant first and only count of them are written, so a word holding 0x12345
  // writes 45 23 and drops the 1.
  const uint32_t bits = toUInt32(value);
  const uint8_t bytes[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                            static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
  fileChannels.write(toInt32(channel), bytes, count);
}

Number readUnsigned(Number channel, size_t count) {
  uint8_t bytes[4] = {};
  fileChannels.read(toInt32(channel), bytes, count);
  uint32_t bits = 0;
  // Bytes are assembled from the last one down, so 45 23 read as a word gives 0x2345; bytes past
  // count stay zero.
  for (size_t i = count; i-- > 0;) bits = bits << 8 | bytes[i];
  return static_cast<Number>(bits);
}

// A valid line index, or -1 after noting error 7 (the program goes on).
int checkedLineIndex(Number line) {
  const int32_t index = toInt32(line);
  // An index outside 0 to kLineCount-1 is recorded with the allocation error code, and callers
  // return without touching the document.
  if (index < 0 || index >= LineDocument::kLineCount) {
    recordRuntimeError(kAllocationError);
    return -1;
  }
  return index;
}

}  // namespace

Number cmdOpenFile(Number channel, const RuntimeString& fileName, Number forReading) {
  return toTruth(fileChannels.open(toInt32(channel), fileName.cStr(), forReading != 0));
}

void cmdCloseFile(Number channel) { fileChannels.close(toInt32(channel)); }

void cmdWriteByte(Number channel, Number value) { writeUnsigned(channel, value, 1); }
void cmdWriteWord(Number channel, Number value) { writeUnsigned(channel, value, 2); }
void cmdWriteLong(Number channel, Number value) { writeUnsigned(channel, value, 4); }

void cmdWriteNumber(Number channel, Number value) {
  // The double's 64 bits are stored as two 32-bit halves with the high half first, each half least
  // significant byte first: bytes 0-3 hold the high word and bytes 4-7 the low word.
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const uint32_t high = static_cast<uint32_t>(bits >> 32);
  const uint32_t low = static_cast<uint32_t>(bits);
  uint8_t bytes[8];
  for (int i = 0; i < 4; ++i) {
    bytes[i] = static_cast<uint8_t>(high >> (8 * i));
    bytes[4 + i] = static_cast<uint8_t>(low >> (8 * i));
  }
  fileChannels.write(toInt32(channel), bytes, sizeof bytes);
}

void cmdWriteString(Number channel, const RuntimeString& text) {
  // Only the text's bytes are written, with no terminator or line end.
  fileChannels.write(toInt32(channel), text.cStr(), static_cast<size_t>(text.size()));
}

Number cmdReadByte(Number channel) { return readUnsigned(channel, 1); }
Number cmdReadWord(Number channel) { return readUnsigned(channel, 2); }
Number cmdReadLong(Number channel) { return readUnsigned(channel, 4); }

Number cmdReadNumber(Number channel) {
  uint8_t bytes[8] = {};
  fileChannels.read(toInt32(channel), bytes, sizeof bytes);
  uint64_t high = 0;
  uint64_t low = 0;
  // The mirror of cmdWriteNumber: bytes 0-3 rebuild the high word and bytes 4-7 the low word, each
  // starting from its most significant byte.
  for (int i = 3; i >= 0; --i) {
    high = high << 8 | bytes[i];
    low = low << 8 | bytes[4 + i];
  }
  const uint64_t bits = high << 32 | low;
  Number value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

RuntimeString cmdReadLine(Number channel) {
  char line[kLineBufferSize];
  fileChannels.readLine(toInt32(channel), line);
  return RuntimeString(line);
}

Number cmdReadLineNumber(Number channel) {
  char line[kLineBufferSize];
  fileChannels.readLine(toInt32(channel), line);
  return parseNumber(line);
}

RuntimeString cmdReadFileLine(const RuntimeString& fileName, Number line) {
  const int index = checkedLineIndex(line);
  // A bad index and a file that select cannot load come back as the texts NO_DATA and NO_FILE
  // rather than as runtime errors.
  if (index < 0) return RuntimeString("NO_DATA");
  if (!lineDocument.select(fileName.cStr())) return RuntimeString("NO_FILE");
  const std::string& text = lineDocument.lines[index];
  size_t end = text.size();
  while (end > 0 && static_cast<unsigned char>(text[end - 1]) < 0x20) --end;
  if (end == 0) return RuntimeString("NO_DATA");
  return RuntimeString(text.substr(0, end).c_str());
}

Number cmdReadFileLineNumber(const RuntimeString& fileName, Number line) {
  // The NO_DATA and NO_FILE texts are passed to parseNumber as well.
  return parseNumber(cmdReadFileLine(fileName, line));
}

void cmdWriteFileLine(const RuntimeString& fileName, Number line, const RuntimeString& text) {
  const int index = checkedLineIndex(line);
  if (index < 0) return;
  lineDocument.select(fileName.cStr());
  lineDocument.setLine(index, text.cStr());
}

void cmdWriteFileLineNumber(const RuntimeString& fileName, Number line, Number value) {
  cmdWriteFileLine(fileName, line, formatNumber(value));
}
