// The channel and line-addressed commands over the process-wide channel table and document.
#include "commands/files/FileChannelCommands.h"

#include <cstdint>
#include <cstring>

#include "files/FileChannels.h"
#include "files/LineDocument.h"
#include "runtime/ByteReader.h"
#include "runtime/ByteWriter.h"
#include "runtime/RuntimeError.h"

namespace {

// Little-endian bytes of the low count bytes of value.
void writeUnsigned(Number channel, Number value, size_t count) {
  // All four bytes are written, but only the first count of them are sent. Those first bytes are
  // the low ones, so 300 (0x12C) with count 1 sends the single byte 0x2C.
  uint8_t bytes[4];
  ByteWriter(bytes, sizeof bytes).u32(toUInt32(value));
  fileChannels.write(toInt32(channel), bytes, count);
}

Number readUnsigned(Number channel, size_t count) {
  // The array starts at zero, so the 4 - count bytes above the ones read stay 0. A one-byte read
  // of 0xFF therefore gives 255, with no stray high bits.
  uint8_t bytes[4] = {};
  fileChannels.read(toInt32(channel), bytes, count);
  return static_cast<Number>(ByteReader(bytes, sizeof bytes).u32());
}

// A valid line index, or -1 after noting error 7 (the program goes on).
int checkedLineIndex(Number line) {
  // The line number is truncated toward zero first. The valid range is 0 to
  // LineDocument::kLineCount - 1.
  const int32_t index = toInt32(line);
  if (index < 0 || index >= LineDocument::kLineCount) {
    // A bad line is only recorded, not thrown. Callers treat -1 as "skip": the read answers
    // "NO_DATA" and the write does nothing.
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

// A Number travels as its IEEE bits in two little-endian words, the high word first.
void cmdWriteNumber(Number channel, Number value) {
  // memcpy moves the double's 8 bytes into an integer, so its exact bit pattern travels, NaN
  // payloads and the sign of zero included.
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  uint8_t bytes[8];
  ByteWriter out(bytes, sizeof bytes);
  // Each word goes out little-endian, but the high word goes first. The byte order is therefore
  // neither plain little- nor big-endian, and cmdReadNumber undoes it in the same order.
  out.u32(static_cast<uint32_t>(bits >> 32));
  out.u32(static_cast<uint32_t>(bits));
  fileChannels.write(toInt32(channel), bytes, sizeof bytes);
}

void cmdWriteString(Number channel, const RuntimeString& text) {
  // Sends exactly size() bytes, so the string's terminator is never written.
  fileChannels.write(toInt32(channel), text.cStr(), static_cast<size_t>(text.size()));
}

Number cmdReadByte(Number channel) { return readUnsigned(channel, 1); }
Number cmdReadWord(Number channel) { return readUnsigned(channel, 2); }
Number cmdReadLong(Number channel) { return readUnsigned(channel, 4); }

Number cmdReadNumber(Number channel) {
  uint8_t bytes[8] = {};
  fileChannels.read(toInt32(channel), bytes, sizeof bytes);
  ByteReader in(bytes, sizeof bytes);
  const uint64_t high = in.u32();
  // high is a 64-bit value, so shifting it by 32 is defined and keeps the word. A 32-bit variable
  // would lose it.
  const uint64_t bits = high << 32 | in.u32();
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
  // A bad line number answers before any file is opened or selected.
  if (index < 0) return RuntimeString("NO_DATA");
  if (!lineDocument.select(fileName.cStr())) return RuntimeString("NO_FILE");
  const std::string& text = lineDocument.lines[index];
  size_t end = text.size();
  while (end > 0 && static_cast<unsigned char>(text[end - 1]) < 0x20) --end;
  if (end == 0) return RuntimeString("NO_DATA");
  return RuntimeString(text.substr(0, end).c_str());
}

Number cmdReadFileLineNumber(const RuntimeString& fileName, Number line) {
  // The marker texts "NO_DATA" and "NO_FILE" are parsed like any other text.
  return parseNumber(cmdReadFileLine(fileName, line));
}

void cmdWriteFileLine(const RuntimeString& fileName, Number line, const RuntimeString& text) {
  const int index = checkedLineIndex(line);
  if (index < 0) return;
  // Unlike the read, the result of select is not checked here; setLine runs whatever select
  // returned.
  lineDocument.select(fileName.cStr());
  lineDocument.setLine(index, text.cStr());
}

void cmdWriteFileLineNumber(const RuntimeString& fileName, Number line, Number value) {
  cmdWriteFileLine(fileName, line, formatNumber(value));
}
