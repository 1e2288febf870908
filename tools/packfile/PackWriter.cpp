// The pack writer: LZO1X-999 compression of each entry, then the directory and the trailer.
#include "tools/packfile/PackWriter.h"

#include <lzo/lzo1x.h>

#include <memory>

#include "files/PackFile.h"
#include "runtime/ByteWriter.h"

namespace {

void appendLittleEndian32(std::string& out, uint32_t value) {
  uint8_t word[4];
  ByteWriter::littleAt(word, value, sizeof word);
  out.append(reinterpret_cast<const char*>(word), sizeof word);
}

}  // namespace

// Lays out the 4-byte unpacked size, then the LZO1X-999 stream. The static `ready` runs lzo_init
// once per process; if it failed, every call returns an empty string.
std::string compressPackEntry(const std::string& bytes) {
  static const bool ready = lzo_init() == LZO_E_OK;
  if (!ready) return std::string();
  // LZO1X's worst case grows incompressible input by 1/16 plus a little.
  std::string out(4 + bytes.size() + bytes.size() / 16 + 64 + 3, '\0');
  auto workMemory = std::make_unique<unsigned char[]>(LZO1X_999_MEM_COMPRESS);
  // Starts as the buffer's capacity; the compressor replaces it with the stream's real length,
  // which the resize below keeps. For 1000 input bytes the buffer holds 4 + 1000 + 62 + 64 + 3 =
  // 1133 bytes.
  lzo_uint streamLength = out.size() - 4;
  lzo1x_999_compress(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                     reinterpret_cast<unsigned char*>(out.data() + 4), &streamLength, workMemory.get());
  // Four bytes suffice because buildPack refuses entries above kMaxUnpackedSize.
  ByteWriter::littleAt(reinterpret_cast<uint8_t*>(out.data()), bytes.size(), 4);
  out.resize(4 + streamLength);
  return out;
}

// Entry data comes first, in source order. Then comes the directory (name length, name, offset,
// packed size per entry), a zero end marker, the magic and the directory's offset.
std::string buildPack(const std::vector<PackSource>& sources, uint64_t baseSize, bool fromEnd, std::string& error) {
  struct Placed {
    const PackSource* source;
    uint64_t position;  // from the start of the file
    uint64_t size;
  };
  std::string data;
  std::vector<Placed> placed;
  for (const PackSource& source : sources) {
    if (source.name.empty() || source.name.size() > 255 || source.name.find_first_of("/\\") != std::string::npos ||
        source.name.find('\0') != std::string::npos) {
      error = "unusable entry name \"" + source.name + "\" (1 to 255 bytes, no '/' or '\\')";
      return std::string();
    }
    if (source.bytes.size() > kMaxUnpackedSize) {
      error = source.name + " is larger than 256 MiB";
      return std::string();
    }
    const std::string entry = compressPackEntry(source.bytes);
    placed.push_back(Placed{&source, baseSize + data.size(), entry.size()});
    data += entry;
  }
  uint64_t directorySize = 1;  // the end marker
  // Each entry costs a length byte, its name and two 32-bit words. For "a.bmp" and "b.txt" the
  // directory is 1 + 2 × (1 + 5 + 8) = 29 bytes.
  for (const Placed& entry : placed) directorySize += 1 + entry.source->name.size() + 8;

  const uint64_t directoryPosition = baseSize + data.size();
  const uint64_t end = directoryPosition + directorySize + kPackTrailerSize;
  // Keeps offsets within signed 32 bits, both from the start and negative from the end.
  if (end > 0x7FFFFFFF) {
    error = "the file would be larger than 2 GiB, beyond the pack's 32-bit offsets";
    return std::string();
  }
  // position counted from the start of the file, as the pack stores it.
  auto offset = [&](uint64_t position) {
    // From the end, offsets are negative, stored as two's complement. Position 100 in a 1000-byte
    // file gives −900, stored as 0xFFFFFC7C.
    return fromEnd ? static_cast<uint32_t>(static_cast<int64_t>(position) - static_cast<int64_t>(end))
                   : static_cast<uint32_t>(position);
  };

  std::string out = data;
  for (const Placed& entry : placed) {
    // Fits one byte because names over 255 bytes were rejected above.
    out += static_cast<char>(entry.source->name.size());
    out += entry.source->name;
    appendLittleEndian32(out, offset(entry.position));
    appendLittleEndian32(out, static_cast<uint32_t>(entry.size));
  }
  out += '\0';
  out.append(kPackMagic, sizeof kPackMagic);
  appendLittleEndian32(out, offset(directoryPosition));
  return out;
}
