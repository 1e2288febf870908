// Building pack files: entries compressed with LZO1X-999, a directory and the trailer, ready to
// be appended to another file or written as a file of their own.
//
// Owns only the writing side; the runtime's reader is files/PackFile.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PackSource {
  std::string name;   // bare file name, 1 to 255 bytes, no '/' or '\'
  std::string bytes;  // the entry's contents
};

// The bytes of a pack that will start at offset baseSize of its file (the size of the file it is
// appended to; 0 for a pack of its own). With fromEnd every offset counts from the end of the
// file, so the pack is correct whatever it is appended to. Empty with a reason in error when an
// entry's name is unusable or the file would outgrow 32-bit offsets.
std::string buildPack(const std::vector<PackSource>& sources, uint64_t baseSize, bool fromEnd, std::string& error);

// One entry's data as the pack holds it: the 4-byte size, then the LZO1X-999 stream.
std::string compressPackEntry(const std::string& bytes);
