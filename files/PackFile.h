// Pack files: an archive of LZO1X-compressed entries located from the end of a file, so that it
// can be appended to any other file (the program itself, typically).
//
// Owns the reading side: the trailer, the directory walk, the entry data and PackDecoder, which
// inflates one entry. The resolver (FileResolver.cpp) decides when to look in the pack and what
// to do with a hit; the pack builder tool writes packs. Layout, all integers little-endian:
//
//   entry data     uint32 unpackedSize, then an LZO1X stream that inflates to that many bytes
//   directory      per entry: uint8 nameLength (0 ends the directory), name, int32 dataOffset,
//                  int32 packedSize (bytes of entry data, the size word included)
//   trailer        the last 7 bytes: "sbX", int32 directoryOffset
//
// directoryOffset >= 0 counts from the start of the file; a negative one counts from the end, and
// then every dataOffset counts from the end as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

inline constexpr char kPackMagic[3] = {'s', 'b', 'X'};
inline constexpr int kPackTrailerSize = 7;
// The largest unpacked size an entry may declare; anything above is treated as damage.
inline constexpr uint32_t kMaxUnpackedSize = 256u << 20;

// One directory entry as read from the pack.
struct PackEntry {
  std::string name;
  int32_t dataOffset = 0;
  int32_t packedSize = 0;
};

// What a look-up in an open pack found.
enum class PackLookup {
  kFound,       // the entry and its packed bytes were read
  kBadMagic,    // the trailer was read and is not a pack trailer
  kNotFound,    // the trailer or directory could not be read, or no entry has the name
  kUnreadable,  // the entry exists but its data lies outside the file or is too short
};

// Looks tail up (the bare file name, compared ignoring ASCII case) in the pack open as file. On
// kFound, entry describes the first matching entry and packed holds its packedSize bytes.
PackLookup lookUpPackEntry(FILE* file, const char* tail, PackEntry& entry, std::string& packed);

// Reads every directory entry of the pack open as file, in directory order, up to the end marker
// or the first entry that cannot be read. kFound, kBadMagic or kNotFound (no readable trailer).
PackLookup listPackEntries(FILE* file, std::vector<PackEntry>& entries, bool& fromEnd);

// Inflates one entry's data: the 4-byte unpackedSize, then the LZO1X stream.
class PackDecoder {
 public:
  // Inflates data into the output buffer. False when the entry cannot be inflated at all (shorter
  // than its size word, a declared size above kMaxUnpackedSize, no memory); a damaged stream is
  // not a failure: the output holds what the decompressor produced before it stopped.
  // A smaller maxUnpackedSize suits callers that must stay small (the fuzz target).
  bool decode(const uint8_t* data, size_t size, uint32_t maxUnpackedSize = kMaxUnpackedSize);

  const uint8_t* output() const { return buffer.get(); }
  size_t outputLength() const { return length; }
  // Whether the stream decoded cleanly and filled exactly the declared size.
  bool complete() const { return clean; }

 private:
  std::unique_ptr<uint8_t[]> buffer;
  size_t length = 0;
  bool clean = false;
};

// The temporary file name of an extracted entry: directory + "~sbx" + two letters from the
// entry's offset and size + owner (the extracting run's mark, may be empty) + the entry's name.
std::string packTempFileName(const char* directory, const std::string& name, int32_t dataOffset, int32_t packedSize,
                             const std::string& owner = "");
