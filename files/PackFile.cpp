// Reading pack files: trailer, directory, entry data, and the LZO1X inflation of an entry.
//
// How far the reader trusts the pack: not at all. Every seek and read is checked; a directory
// runs until its end marker or the end of the file, so a damaged one ends the walk (no loop can
// outlive the file). Entry data is read only when its offset and size lie inside the file, and a
// declared unpacked size above 256 MiB is refused before anything is allocated. Inflation uses
// LZO's safe decompressor bounded by the declared size, so a damaged stream can neither read past
// the packed bytes nor write past the output buffer; it simply stops.
#include "files/PackFile.h"

#include <lzo/lzo1x.h>

#include <cstring>
#include <new>

#include "files/AsciiCase.h"
#include "runtime/ByteReader.h"

namespace {

bool readExactly(FILE* file, void* bytes, size_t size) { return size == 0 || std::fread(bytes, size, 1, file) == 1; }

// Seeks to offset, counted from the end of the file when fromEnd is set.
bool seekTo(FILE* file, int32_t offset, bool fromEnd) {
  return std::fseek(file, static_cast<long>(offset), fromEnd ? SEEK_END : SEEK_SET) == 0;
}

}  // namespace

namespace {

// Reads the trailer and positions the file at the directory; kFound when that worked.
PackLookup openDirectory(FILE* file, long& fileSize, bool& fromEnd) {
  if (std::fseek(file, 0, SEEK_END) != 0) return PackLookup::kNotFound;
  fileSize = std::ftell(file);
  if (fileSize < kPackTrailerSize || std::fseek(file, -kPackTrailerSize, SEEK_END) != 0) return PackLookup::kNotFound;
  uint8_t trailer[kPackTrailerSize];
  if (!readExactly(file, trailer, sizeof trailer)) return PackLookup::kNotFound;
  ByteReader fields(trailer, sizeof trailer);
  if (std::memcmp(fields.take(sizeof kPackMagic), kPackMagic, sizeof kPackMagic) != 0) return PackLookup::kBadMagic;
  const int32_t directoryOffset = fields.i32();
  fromEnd = directoryOffset < 0;
  if (!seekTo(file, directoryOffset, fromEnd)) return PackLookup::kNotFound;
  return PackLookup::kFound;
}

// Reads the next directory entry; false at the end marker, the end of the file or a read error.
bool readDirectoryEntry(FILE* file, PackEntry& entry) {
  uint8_t nameLength = 0;
  if (!readExactly(file, &nameLength, 1) || nameLength == 0) return false;
  char name[256];
  uint8_t numbers[8];
  if (!readExactly(file, name, nameLength) || !readExactly(file, numbers, sizeof numbers)) return false;
  entry.name.assign(name, nameLength);
  ByteReader fields(numbers, sizeof numbers);
  entry.dataOffset = fields.i32();
  entry.packedSize = fields.i32();
  return true;
}

}  // namespace

PackLookup lookUpPackEntry(FILE* file, const char* tail, PackEntry& entry, std::string& packed) {
  long fileSize = 0;
  bool fromEnd = false;
  const PackLookup opened = openDirectory(file, fileSize, fromEnd);
  if (opened != PackLookup::kFound) return opened;
  while (readDirectoryEntry(file, entry)) {
    if (!equalIgnoringAsciiCase(entry.name.data(), entry.name.size(), tail)) continue;
    // The data must lie inside the file: this bounds the allocation below by the file's size.
    const long start = fromEnd ? fileSize + entry.dataOffset : entry.dataOffset;
    if (entry.packedSize < 4 || start < 0 || start > fileSize || entry.packedSize > fileSize - start)
      return PackLookup::kUnreadable;
    packed.resize(static_cast<size_t>(entry.packedSize));
    if (!seekTo(file, entry.dataOffset, fromEnd) || !readExactly(file, packed.data(), packed.size()))
      return PackLookup::kUnreadable;
    return PackLookup::kFound;
  }
  return PackLookup::kNotFound;
}

PackLookup listPackEntries(FILE* file, std::vector<PackEntry>& entries, bool& fromEnd) {
  long fileSize = 0;
  const PackLookup opened = openDirectory(file, fileSize, fromEnd);
  if (opened != PackLookup::kFound) return opened;
  PackEntry entry;
  while (readDirectoryEntry(file, entry)) entries.push_back(entry);
  return PackLookup::kFound;
}

bool PackDecoder::decode(const uint8_t* data, size_t size, uint32_t maxUnpackedSize) {
  buffer.reset();
  length = 0;
  clean = false;
  ByteReader entryData(data, size);
  const uint32_t unpackedSize = entryData.u32();
  if (!entryData.ok() || unpackedSize > maxUnpackedSize) return false;
  static const bool ready = lzo_init() == LZO_E_OK;
  if (!ready) return false;
  // Left uninitialised: only the bytes the decompressor reports are ever used.
  buffer.reset(new (std::nothrow) uint8_t[unpackedSize > 0 ? unpackedSize : 1]);
  if (buffer == nullptr) return false;
  lzo_uint produced = unpackedSize;
  const int result =
      lzo1x_decompress_safe(data + entryData.position(), entryData.remaining(), buffer.get(), &produced, nullptr);
  length = produced <= unpackedSize ? produced : 0;
  clean = result == LZO_E_OK && length == unpackedSize;
  return true;
}

std::string packTempFileName(const char* directory, const std::string& name, int32_t dataOffset, int32_t packedSize,
                             const std::string& owner) {
  std::string path = directory;
  path += "~sbx";
  path += static_cast<char>('A' + static_cast<uint32_t>(dataOffset) % 26);
  path += static_cast<char>('A' + static_cast<uint32_t>(packedSize) % 26);
  path += owner;
  path += name;
  return path;
}
