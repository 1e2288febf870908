// Header reading for the sound-file gate.
//
// Format: the first bytes name the container, as SDL_mixer dispatches on them: "RIFF" (WAVE),
// "FORM" (AIFF or 8SVX), "Crea" (Creative VOC), "OggS" (Ogg Vorbis); music adds "fLaC", "MThd",
// MP3 and tracker modules. Anything else is refused.
// Limits: every read is checked against the file's size; chunk, block and page walks only move
// forward and stop at the end of the data, so they end after at most size / 4 steps.
// Failure: a header that cannot be found where SDL_mixer would look, or that declares values
// outside the limits or inconsistent with the data, refuses the file.
// Trust: none; the data is whatever was on disk. The chunk walks follow SDL's and SDL_mixer's own
// (WAVE without pad bytes after odd-sized chunks, AIFF and 8SVX samples with them, AIFF music
// without), and each check below names what the library does with the value it guards.
#include "sound/SampleFileCheck.h"

#include <sys/types.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "runtime/ByteReader.h"

bool SoundFileMemory::read(uint64_t offset, size_t count, uint8_t* out) {
  if (offset > length || count > length - offset) return false;
  if (count > 0) std::memcpy(out, data + offset, count);
  return true;
}

SoundFileStream::SoundFileStream(FILE* file) : file(file) {
  if (file != nullptr && fseeko(file, 0, SEEK_END) == 0) {
    const off_t end = ftello(file);
    if (end > 0) length = static_cast<uint64_t>(end);
  }
}

bool SoundFileStream::read(uint64_t offset, size_t count, uint8_t* out) {
  if (file == nullptr || offset > length || count > length - offset) return false;
  if (count == 0) return true;
  if (count > kWindowBytes) {
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 && std::fread(out, 1, count, file) == count;
  }
  if (offset < windowStart || offset + count > windowStart + window.size()) {
    window.resize(kWindowBytes);
    windowStart = offset;
    size_t got = 0;
    if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0) got = std::fread(window.data(), 1, kWindowBytes, file);
    window.resize(got);
    if (count > got) return false;
  }
  std::memcpy(out, window.data() + (offset - windowStart), count);
  return true;
}

namespace {

// Bounded little- and big-endian reads at any offset of the file, through its window; out of
// range reads give false.
class ByteView {
 public:
  explicit ByteView(SoundFileBytes& file) : file(&file), size(file.size()) {}

  bool has(uint64_t at, uint64_t count) const { return at <= size && count <= size - at; }
  bool bytes(uint64_t at, size_t count, uint8_t* out) const { return has(at, count) && file->read(at, count, out); }
  bool matches(uint64_t at, const char* text, size_t count) const {
    uint8_t buffer[32];
    return count <= sizeof buffer && bytes(at, count, buffer) && std::memcmp(buffer, text, count) == 0;
  }
  bool tagAt(uint64_t at, const char* tag) const { return matches(at, tag, 4); }
  bool le16(uint64_t at, uint32_t& v) const { return read(at, 2, false, v); }
  bool le32(uint64_t at, uint32_t& v) const { return read(at, 4, false, v); }
  bool be16(uint64_t at, uint32_t& v) const { return read(at, 2, true, v); }
  bool be32(uint64_t at, uint32_t& v) const { return read(at, 4, true, v); }
  bool u8(uint64_t at, uint32_t& v) const { return read(at, 1, false, v); }
  bool le24(uint64_t at, uint32_t& v) const { return read(at, 3, false, v); }
  bool be24(uint64_t at, uint32_t& v) const { return read(at, 3, true, v); }
  uint64_t length() const { return size; }

 private:
  bool read(uint64_t at, size_t count, bool bigEndian, uint32_t& v) const {
    uint8_t buffer[4];
    if (!bytes(at, count, buffer)) return false;
    v = static_cast<uint32_t>(bigEndian ? ByteReader::bigAt(buffer, count) : ByteReader::littleAt(buffer, count));
    return true;
  }

  SoundFileBytes* file;
  uint64_t size;
};

bool withinLimits(uint32_t channels, uint32_t rate) {
  return channels >= 1 && channels <= kMaxSampleChannels && rate >= kMinSampleRate && rate <= kMaxSampleRate;
}

// Offset of the next chunk after one whose data starts at dataAt with length bytes (and a pad byte
// after an odd length when padded); 0 when the chunk runs past the end.
uint64_t nextChunk(const ByteView& view, uint64_t dataAt, uint32_t length, bool padded) {
  if (dataAt > view.length() || length > view.length() - dataAt) return 0;
  uint64_t next = dataAt + length;
  if (padded && (length & 1) != 0) ++next;
  return next;
}

// ---------------------------------------------------------------------------------------------
// WAVE

constexpr uint32_t kMsAdpcmEncoding = 2;
constexpr uint32_t kImaAdpcmEncoding = 0x11;
// SDL's MS ADPCM decoder has seven predictors; each block starts with the index of one per channel.
constexpr uint32_t kMsAdpcmPredictors = 7;

// The "fmt " chunk's fields, as SDL reads them.
struct WaveFormat {
  uint32_t encoding = 0, channels = 0, rate = 0, blockAlign = 0, bits = 0, samplesPerBlock = 0;
};

// MS ADPCM: each block holds a 7-byte header per channel (predictor, delta, two samples), then two
// samples per byte. SDL sizes its output as blocks x samples per block and decodes without
// checking against either size (older builds) or fails half-way and leaks the output (newer ones),
// so the declared samples per block must fill exactly what a block holds, or less, in whole bytes.
// Only mono and stereo are decoded.
bool msAdpcmLayoutFits(const WaveFormat& f) {
  if (f.bits != 4 || f.channels < 1 || f.channels > 2) return false;
  const uint32_t header = 7 * f.channels;
  if (f.samplesPerBlock < 2 || f.blockAlign < header) return false;
  const uint64_t nibbles = uint64_t{f.samplesPerBlock - 2} * f.channels;
  return nibbles % 2 == 0 && header + nibbles / 2 <= f.blockAlign;
}

// IMA ADPCM: a 4-byte header per channel (first sample, step index), then groups of 4 bytes per
// channel holding 8 samples each. The same reasoning as above; SDL writes whole groups, so the
// samples after the first must be a whole number of groups.
bool imaAdpcmLayoutFits(const WaveFormat& f) {
  if (f.bits != 4 || f.channels < 1 || f.channels > 2) return false;
  const uint32_t header = 4 * f.channels;
  if (f.samplesPerBlock < 1 || (f.samplesPerBlock - 1) % 8 != 0 || f.blockAlign < header) return false;
  return header + uint64_t{header} * ((f.samplesPerBlock - 1) / 8) <= f.blockAlign;
}

// Every whole block of MS ADPCM data names predictors SDL has (it indexes its table with them, or
// fails and leaks the output).
bool msAdpcmPredictorsValid(const ByteView& view, uint64_t dataAt, uint32_t dataLength, const WaveFormat& f) {
  for (uint64_t block = 0; block + f.blockAlign <= dataLength; block += f.blockAlign) {
    uint8_t predictors[2] = {0, 0};
    if (!view.bytes(dataAt + block, f.channels, predictors)) return false;
    if (predictors[0] >= kMsAdpcmPredictors || predictors[1] >= kMsAdpcmPredictors) return false;
  }
  return true;
}

// Reads "fmt " whose data starts at at (length bytes). SDL reads the first 16 bytes as the common
// fields whatever the length, and for ADPCM the samples per block (and MS ADPCM's seven
// coefficient pairs) after a 2-byte extra size.
bool readWaveFormat(const ByteView& view, uint64_t at, uint32_t length, WaveFormat& f) {
  if (length < 16 || !view.le16(at, f.encoding) || !view.le16(at + 2, f.channels) || !view.le32(at + 4, f.rate) ||
      !view.le16(at + 12, f.blockAlign) || !view.le16(at + 14, f.bits))
    return false;
  if (f.encoding == kMsAdpcmEncoding) {
    uint32_t coefficients = 0;
    if (length < 22 + 4 * kMsAdpcmPredictors || !view.le16(at + 18, f.samplesPerBlock) ||
        !view.le16(at + 20, coefficients) || coefficients != kMsAdpcmPredictors)
      return false;
    return msAdpcmLayoutFits(f);
  }
  if (f.encoding == kImaAdpcmEncoding) {
    if (length < 20 || !view.le16(at + 18, f.samplesPerBlock)) return false;
    return imaAdpcmLayoutFits(f);
  }
  return true;
}

// After "RIFF" size "WAVE", chunks "fact", "LIST", "bext" and "JUNK" may come first (only the first
// two for music); the next chunk must be "fmt "; then chunks up to "data". SDL reads each of these
// whole, without pad bytes between them, and fails on one that runs past the end, so such a file is
// refused here before SDL allocates what its header claims. The music reader frees the chunk it
// read twice when that is not "fmt ", and seeks from chunk to chunk looking for "data" and never
// stops if there is none.
bool waveAcceptable(const ByteView& view, bool music) {
  if (!view.tagAt(8, "WAVE")) return false;
  uint64_t at = 12;
  uint32_t length = 0;
  auto skipChunk = [&] {
    if (!view.le32(at + 4, length)) return false;
    at = nextChunk(view, at + 8, length, false);
    return at != 0;
  };
  while (view.tagAt(at, "fact") || view.tagAt(at, "LIST") ||
         (!music && (view.tagAt(at, "bext") || view.tagAt(at, "JUNK"))))
    if (!skipChunk()) return false;
  if (!view.tagAt(at, "fmt ")) return false;
  WaveFormat format;
  if (!view.le32(at + 4, length) || !view.has(at + 8, length) || !readWaveFormat(view, at + 8, length, format) ||
      !withinLimits(format.channels, format.rate))
    return false;
  while (!view.tagAt(at, "data"))
    if (!skipChunk()) return false;
  const uint64_t dataAt = at + 8;
  if (!skipChunk()) return false;
  if (format.encoding == kMsAdpcmEncoding) return msAdpcmPredictorsValid(view, dataAt, length, format);
  return true;
}

// ---------------------------------------------------------------------------------------------
// AIFF and 8SVX

// The rate of an AIFF "COMM" chunk: an 80-bit IEEE extended number. Rates below 1 or too large for
// 32 bits come back as 0, which fails the limits.
uint32_t extendedRate(const uint8_t* p) {
  const int exponent = static_cast<int>(ByteReader::bigAt(p, 2) & 0x7FFF) - 16383;
  if ((p[0] & 0x80) != 0 || exponent < 0 || exponent > 31) return 0;
  const uint64_t mantissa = ByteReader::bigAt(p + 2, 8);
  return static_cast<uint32_t>(mantissa >> (63 - exponent));
}

// FORM files: "AIFF" needs "COMM" (18 bytes: channels big-endian 16-bit at +0, frames 32-bit at +2,
// bits 16-bit at +6, extended rate at +8) and "SSND" (offset to the sound 32-bit at +0, block size
// at +4, then the data); "8SVX" (mono, 8-bit) needs "VHDR" (one-shot and repeat sample counts
// 32-bit at +0 and +4, rate 16-bit at +12) and "BODY". SDL_mixer walks the chunks (odd lengths
// padded for samples, not for music) until it has both, and never stops if a chunk points past the
// end before that, so both must be reached with every chunk on the way (and those two) inside the
// data; for music no odd chunk may come before, where the two walks part.
//
// SDL_mixer allocates the sound the header declares and reads it from the "SSND" offset on; when the
// data falls short, or nothing is declared, it fails and leaks the allocation. Only 8 and 16 bits are
// read. Its sample loader then rounds the length down with a mask that is only right for frames of
// 1, 2, 4 or 8 bytes and copies the unrounded length into the rounded buffer, so with other frame
// sizes the length must be one the mask leaves as it is.
bool iffAcceptable(const ByteView& view, bool music) {
  const bool aiff = view.tagAt(8, "AIFF");
  if (!aiff && !view.tagAt(8, "8SVX")) return false;
  const char* headerTag = aiff ? "COMM" : "VHDR";
  const char* dataTag = aiff ? "SSND" : "BODY";
  bool header = false, data = false;
  uint64_t declaredBytes = 0, dataBytes = 0;
  uint32_t frameBytes = 1, sampleBytes = 1;
  for (uint64_t at = 12; view.has(at, 8);) {
    uint32_t length = 0;
    view.be32(at + 4, length);
    if (length == 0) return false;  // SDL_mixer gives up here
    if (view.tagAt(at, headerTag)) {
      uint32_t channels = 1, rate = 0;
      if (aiff) {
        uint32_t frames = 0, bits = 0;
        uint8_t extended[10];
        if (length < 18 || !view.be16(at + 8, channels) || !view.be32(at + 10, frames) || !view.be16(at + 14, bits) ||
            !view.bytes(at + 16, sizeof extended, extended))
          return false;
        if (bits != 8 && bits != 16) return false;
        rate = extendedRate(extended);
        sampleBytes = bits / 8;
        frameBytes = sampleBytes * channels;
        declaredBytes = uint64_t{frames} * frameBytes;
      } else {
        uint32_t oneShot = 0, repeat = 0;
        if (!view.be32(at + 8, oneShot) || !view.be32(at + 12, repeat) || !view.be16(at + 20, rate)) return false;
        declaredBytes = uint64_t{oneShot} + repeat;
      }
      if (!withinLimits(channels, rate)) return false;
      header = true;
    }
    if (view.tagAt(at, dataTag)) {
      data = true;
      dataBytes = length;
      if (aiff) {
        uint32_t offset = 0;
        if (length < 8 || !view.be32(at + 8, offset) || offset > length - 8) return false;
        dataBytes = length - 8 - offset;
      }
    }
    if (music && (length & 1) != 0 && !(header && data)) return false;
    at = nextChunk(view, at + 8, length, true);
    if (at == 0) return false;
    if (header && data) {
      if (declaredBytes == 0 || declaredBytes > dataBytes) return false;
      const uint64_t loaded = declaredBytes & ~uint64_t{sampleBytes - 1};
      return (loaded & (frameBytes - 1)) == 0;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Creative VOC

// "Creative Voice File" 0x1A, the header size (little-endian 16-bit at 20), then blocks of type
// (1 byte) and length (24-bit) up to a type 0 or the end of the data. Rates come from a time
// constant in blocks 1 and 3 (always 3906 ... 1000000 Hz, which converts), from block 8 (16-bit
// constant and a stereo flag, for the sound block 1 that must follow it) and from block 9 (32-bit
// rate, sample size, channel count and encoding). Every block must lie inside the data, a sound
// block (1 or 9) must exist and nothing may follow the terminator; SDL_mixer's reader misbehaves on
// files that break this (a division by zero, writes past its buffer).
//
// SDL_mixer takes the format of the whole sample from its first sound block. A later sound block
// that describes its data differently (another block type, rate, size, channel count or packing,
// even a block 9 saying what a block 1 said) makes it fail, and it leaks what it has read so far;
// so every sound block must describe its data with the same bytes as the first. Block 8 sets the
// format of the block 1 after it, whose own time constant SDL_mixer then ignores. Its mono setting
// (stereo flag 0) makes SDL_mixer divide by zero, and any other flag is read as stereo, so only 1
// is taken.
//
// The format a sound block declares, as the bytes SDL_mixer reads it from.
struct VocFormat {
  uint32_t type = 0;      // 1 (with or without a block 8 before it) or 9
  uint32_t rate = 0;      // block 1: its time constant; after block 8: that block's; block 9: the rate
  uint32_t extended = 0;  // after block 8: its packing and stereo flag; otherwise 0
  uint32_t layout = 0;    // block 1: packing; block 9: sample size, channels and encoding
  bool operator==(const VocFormat&) const = default;
};

bool vocAcceptable(const ByteView& view) {
  if (!view.matches(0, "Creative Voice File\x1a", 20)) return false;
  uint32_t headerSize = 0;
  if (!view.le16(20, headerSize)) return false;
  bool sound = false, extended = false;
  VocFormat first, pendingExtended;
  auto sameAsFirst = [&](const VocFormat& format) {
    if (!sound) first = format;
    sound = true;
    return format == first;
  };
  uint64_t at = headerSize;
  uint32_t type = 0;
  for (; view.u8(at, type) && type != 0;) {
    uint32_t length = 0;
    if (!view.le24(at + 1, length)) return false;
    if (extended && type != 1) return false;
    if (type == 8) {
      uint32_t constant = 0, packing = 0, mode = 0;
      if (length < 4 || !view.le16(at + 4, constant) || !view.u8(at + 6, packing) || !view.u8(at + 7, mode) ||
          mode != 1)
        return false;
      const uint32_t channels = 2;
      const uint32_t rate = 256000000u / (65536u - constant) / channels;
      if (!withinLimits(channels, rate)) return false;
      pendingExtended = {.type = 1, .rate = constant, .extended = 0x100 | packing << 1 | mode, .layout = 0};
      extended = true;
    } else if (type == 9) {
      uint32_t rate = 0, bits = 0, channels = 0, encoding = 0;
      if (length < 12 || !view.le32(at + 4, rate) || !view.u8(at + 8, bits) || !view.u8(at + 9, channels) ||
          !view.le16(at + 10, encoding))
        return false;
      if (!withinLimits(channels, rate)) return false;
      if (!sameAsFirst({.type = 9, .rate = rate, .extended = 0, .layout = bits << 24 | channels << 16 | encoding}))
        return false;
    } else if (type == 1) {
      uint32_t constant = 0, packing = 0;
      if (length < 2 || !view.u8(at + 4, constant) || !view.u8(at + 5, packing)) return false;
      VocFormat format{.type = 1, .rate = constant, .extended = 0, .layout = packing};
      if (extended) {
        format = pendingExtended;
        format.layout = packing;
      }
      extended = false;
      if (!sameAsFirst(format)) return false;
    }
    at = nextChunk(view, at + 4, length, false);
    if (at == 0) return false;
  }
  // SDL_mixer reads on past a terminator, so nothing may follow one.
  if (view.has(at, 1) && at + 1 != view.length()) return false;
  return sound && !extended;
}

// ---------------------------------------------------------------------------------------------
// Ogg Vorbis

// A Vorbis identification packet at packet: "\x01vorbis", version (32-bit), channels (8-bit) and
// rate (32-bit, little-endian) within the limits.
bool vorbisIdentificationAcceptable(const ByteView& view, uint64_t packet) {
  uint32_t channels = 0, rate = 0;
  return view.has(packet, 16) && view.matches(packet, "\x01vorbis", 7) && view.u8(packet + 11, channels) &&
         view.le32(packet + 12, rate) && withinLimits(channels, rate);
}

// The checksum of an Ogg page: CRC-32 with the polynomial 0x04C11DB7, not reflected, over the
// whole page with its checksum field (at +22) read as zero.
uint32_t oggPageChecksum(const uint8_t* page, size_t size) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t crc = i << 24;
      for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) != 0 ? crc << 1 ^ 0x04C11DB7u : crc << 1;
      t[i] = crc;
    }
    return t;
  }();
  uint32_t crc = 0;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t byte = i >= 22 && i < 26 ? 0 : page[i];
    crc = crc << 8 ^ table[(crc >> 24 ^ byte) & 0xFF];
  }
  return crc;
}

// True when a page starts at at that the decoder would take: a 27-byte header (capture pattern,
// version, header type at +5, serial number at +14, checksum at +22, segment count at +26), that
// many lacing values adding up to the body size, the whole page inside the file and its checksum
// right. serial and type are the page's.
bool oggPageAt(const ByteView& view, uint64_t at, uint32_t& serial, uint32_t& type, std::vector<uint8_t>& page) {
  uint32_t segments = 0, checksum = 0;
  uint8_t lacing[255];
  if (!view.u8(at + 26, segments) || !view.bytes(at + 27, segments, lacing)) return false;
  uint64_t size = 27 + segments;
  for (uint32_t i = 0; i < segments; ++i) size += lacing[i];
  page.resize(static_cast<size_t>(size));
  if (!view.bytes(at, page.size(), page.data())) return false;
  checksum = static_cast<uint32_t>(ByteReader::littleAt(page.data() + 22, 4));
  serial = static_cast<uint32_t>(ByteReader::littleAt(page.data() + 14, 4));
  type = page[5];
  return checksum == oggPageChecksum(page.data(), page.size());
}

// The first page carries the identification packet. The decoder finds its pages by looking for the
// capture pattern "OggS" wherever it is, skipping any bytes between pages and pages whose checksum
// is wrong, so the whole file is searched the same way. A page of another logical stream (a page
// flagged as a beginning, bit 1 of the header type, or one with another serial number), or another
// identification packet, makes a chained file, which is refused: SDL_mixer's music player builds a
// new converter for each stream it switches to, which crashed on rates it cannot take, and leaks
// the buffer of the old one at every switch (about 20 KB, on every loop of the track). Refusing
// chained files needs the same search that checking every stream would, and plays nothing less
// that the runtime could play safely.
bool oggAcceptable(const ByteView& view) {
  uint32_t segments = 0, firstSerial = 0;
  if (!view.tagAt(0, "OggS") || !view.u8(26, segments) || !vorbisIdentificationAcceptable(view, 27 + segments) ||
      !view.le32(14, firstSerial))
    return false;
  constexpr size_t kBlockBytes = 64 * 1024;
  constexpr size_t kOverlap = 3;  // a capture pattern across two blocks is found in the first
  std::vector<uint8_t> block(kBlockBytes + kOverlap), page;
  for (uint64_t start = 0; start < view.length(); start += kBlockBytes) {
    const size_t count = static_cast<size_t>(std::min<uint64_t>(block.size(), view.length() - start));
    if (!view.bytes(start, count, block.data())) return false;
    const size_t last = std::min(count, kBlockBytes);  // positions this block owns
    for (size_t i = start == 0 ? 1 : 0; i < last;) {
      const void* hit = std::memchr(block.data() + i, 'O', last - i);
      if (hit == nullptr) break;
      i = static_cast<size_t>(static_cast<const uint8_t*>(hit) - block.data());
      uint32_t serial = 0, type = 0;
      if (i + 4 <= count && std::memcmp(block.data() + i, "OggS", 4) == 0 &&
          oggPageAt(view, start + i, serial, type, page)) {
        const size_t body = 27u + page[26];
        const bool identification = page.size() >= body + 7 && std::memcmp(page.data() + body, "\x01vorbis", 7) == 0;
        if ((type & 0x02) != 0 || serial != firstSerial || identification) return false;
      }
      ++i;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Music-only formats

// FLAC: "fLaC", then metadata blocks (last-block flag and type in one byte, 24-bit big-endian
// length), the first of them STREAMINFO (34 bytes; rate 20 bits, channels - 1 in 3 bits at byte
// 10). Every block up to the last must lie inside the file.
bool flacAcceptable(const ByteView& view) {
  if (!view.tagAt(0, "fLaC")) return false;
  uint32_t type = 0, length = 0, rateBits = 0, low = 0;
  if (!view.u8(4, type) || (type & 0x7F) != 0 || !view.be24(5, length) || length < 34) return false;
  if (!view.be16(18, rateBits) || !view.u8(20, low)) return false;
  const uint32_t rate = rateBits << 4 | low >> 4;
  const uint32_t channels = ((low >> 1) & 7) + 1;
  if (!withinLimits(channels, rate)) return false;
  for (uint64_t at = 4;;) {
    if (!view.u8(at, type) || !view.be24(at + 1, length)) return false;
    at = nextChunk(view, at + 4, length, false);
    if (at == 0) return false;
    if ((type & 0x80) != 0) return true;
  }
}

// Standard MIDI file: "MThd" (length at least 6, format 0-2, at least one track, a non-zero time
// division), then chunks inside the file holding at least as many "MTrk" chunks as declared.
bool midiAcceptable(const ByteView& view) {
  uint32_t headerLength = 0, format = 0, tracks = 0, division = 0;
  if (!view.tagAt(0, "MThd") || !view.be32(4, headerLength) || headerLength < 6 || !view.be16(8, format) ||
      format > 2 || !view.be16(10, tracks) || tracks == 0 || !view.be16(12, division) || division == 0)
    return false;
  uint64_t at = nextChunk(view, 8, headerLength, false);
  uint32_t found = 0;
  while (at != 0 && view.has(at, 8)) {
    uint32_t length = 0;
    view.be32(at + 4, length);
    if (view.tagAt(at, "MTrk")) ++found;
    at = nextChunk(view, at + 8, length, false);
  }
  return at != 0 && found >= tracks;
}

// MPEG audio frame header at at, as SDL_mixer recognises one: sync, layer I-III, a bitrate other
// than free or invalid, a known sample rate.
bool mpegFrameAt(const ByteView& view, uint64_t at) {
  uint8_t h[3];
  if (!view.bytes(at, 3, h)) return false;
  return h[0] == 0xFF && (h[1] & 0xF0) == 0xF0 && (h[1] & 0x06) != 0 && (h[2] & 0xF0) != 0 && (h[2] & 0xF0) != 0xF0 &&
         (h[2] & 0x0C) != 0x0C;
}

// MP3: an ID3v2 tag (version, flags, four 7-bit size bytes; the tag and its footer inside the
// file) or an MPEG audio frame header at the start.
bool mp3Acceptable(const ByteView& view) {
  if (!view.matches(0, "ID3", 3)) return mpegFrameAt(view, 0);
  uint8_t h[7];
  if (!view.bytes(3, 7, h) || h[0] == 0xFF || h[1] == 0xFF) return false;
  uint64_t tagBytes = 10;
  for (int i = 3; i < 7; ++i) {
    if (h[i] >= 0x80) return false;
    tagBytes += uint64_t{h[i]} << (7 * (6 - i));
  }
  if ((h[2] & 0x10) != 0) tagBytes += 10;
  return view.has(0, tagBytes);
}

// The channel count a MOD signature at 1080 names, among those the module decoder takes as MOD
// (tried one by one on crafted files): "M.K.", "M!K!", "FLT4", "FLT8", "CD81", "OKTA", "nCHN",
// "nnCH" and "nnCN" (0 channels for "0CHN", "00CH" and "00CN"). -1 for anything else, including
// "M&K!", "N.T.", "OCTA" and "TDZn", which the decoder hands on to the loaders after MOD.
int modChannels(const ByteView& view) {
  uint8_t tag[4];
  if (!view.bytes(1080, 4, tag)) return -1;
  auto is = [&](const char* text) { return std::memcmp(tag, text, 4) == 0; };
  auto digit = [](uint8_t c) { return c >= '0' && c <= '9'; };
  if (is("M.K.") || is("M!K!") || is("FLT4")) return 4;
  if (is("FLT8") || is("OKTA") || is("CD81")) return 8;
  if (digit(tag[0]) && std::memcmp(tag + 1, "CHN", 3) == 0) return tag[0] - '0';
  if (digit(tag[0]) && digit(tag[1]) && (std::memcmp(tag + 2, "CH", 2) == 0 || std::memcmp(tag + 2, "CN", 2) == 0))
    return (tag[0] - '0') * 10 + (tag[1] - '0');
  return -1;
}

// ProTracker-style MOD: a signature at 1080 naming 1-32 channels, a song length of 1-128 at 950
// and 128 pattern numbers below 128 at 952; the patterns (64 rows of 4 bytes per channel) must be
// in the file.
bool modAcceptable(const ByteView& view) {
  const int channels = modChannels(view);
  if (channels < 1 || channels > 32) return false;
  uint32_t songLength = 0;
  uint8_t order[128];
  if (!view.u8(950, songLength) || songLength == 0 || songLength > 128 || !view.bytes(952, sizeof order, order))
    return false;
  uint32_t patterns = 0;
  for (uint8_t pattern : order) {
    if (pattern >= 128) return false;
    patterns = std::max<uint32_t>(patterns, pattern + 1u);
  }
  return view.has(1084, uint64_t{patterns} * static_cast<uint32_t>(channels) * 256);
}

// Scream Tracker 3: "SCRM" at 44; order, instrument and pattern counts (16-bit at 32, 34, 36) and
// the tables they size after the 96-byte header inside the file.
bool s3mAcceptable(const ByteView& view) {
  uint32_t orders = 0, instruments = 0, patterns = 0;
  if (!view.tagAt(44, "SCRM") || !view.le16(32, orders) || !view.le16(34, instruments) || !view.le16(36, patterns))
    return false;
  if (orders > 256 || instruments > 256 || patterns > 256) return false;
  return view.has(0, 96 + uint64_t{orders} + 2 * (uint64_t{instruments} + patterns));
}

// FastTracker 2: "Extended Module: " and 0x1A at 37, version 1.04 (16-bit at 58); header size
// (32-bit at 60) at least 20 and inside the file; a song of up to 256 orders, 1-64 channels, up to
// 256 patterns and 128 instruments, a speed up to 32 and a tempo of 32-255 (16-bit at 64-78). The
// decoder refuses other versions, speeds and tempos; since its last loader would then guess at the
// file, they are refused here.
bool xmAcceptable(const ByteView& view) {
  uint32_t marker = 0, version = 0, headerSize = 0, songLength = 0, channels = 0, patterns = 0, instruments = 0,
           speed = 0, tempo = 0;
  if (!view.matches(0, "Extended Module: ", 17) || !view.u8(37, marker) || marker != 0x1A || !view.le16(58, version) ||
      version != 0x0104 || !view.le32(60, headerSize) || headerSize < 20 || !view.has(60, headerSize) ||
      !view.le16(64, songLength) || !view.le16(68, channels) || !view.le16(70, patterns) ||
      !view.le16(72, instruments) || !view.le16(76, speed) || !view.le16(78, tempo))
    return false;
  return songLength <= 256 && channels >= 1 && channels <= 64 && patterns <= 256 && instruments <= 128 && speed <= 32 &&
         tempo >= 32 && tempo <= 255;
}

// Impulse Tracker: "IMPM"; order, instrument, sample and pattern counts (16-bit at 32-38) and the
// tables they size after the 192-byte header inside the file.
bool itAcceptable(const ByteView& view) {
  uint32_t orders = 0, instruments = 0, samples = 0, patterns = 0;
  if (!view.tagAt(0, "IMPM") || !view.le16(32, orders) || !view.le16(34, instruments) || !view.le16(36, samples) ||
      !view.le16(38, patterns))
    return false;
  if (orders > 256 || instruments > 256 || samples > 256 || patterns > 256) return false;
  return view.has(0, 192 + uint64_t{orders} + 4 * (uint64_t{instruments} + samples + patterns));
}

// One loader of SDL_mixer's module decoder: whether it could claim a file, and, for the four
// formats passed on, the check the file must then pass (null: refused).
struct ModuleLoader {
  bool (*claims)(const ByteView&);
  bool (*acceptable)(const ByteView&);
};

// The decoder tries its loaders in a fixed order and gives the file to the first that claims it,
// whatever any later one would have said. The order and what makes each loader claim a file were
// found by running the installed decoder on crafted files (a MOD with another format's header
// written over its start goes to that format's loader when it comes first). A format refused here
// is recognised by at least its signature, a superset of what its loader looks at, so a file one of
// them could take is never passed on; the four formats passed on are recognised by no more than
// their loaders need, so what is passed on cannot slip past its loader to a later one.
constexpr ModuleLoader kModuleLoaders[] = {
    // Composer 669 ("if") and its extended form ("JN").
    {[](const ByteView& v) { return v.matches(0, "if", 2) || v.matches(0, "JN", 2); }, nullptr},
    // DSMI Advanced Module Format (claimed with versions 10-14 after "AMF").
    {[](const ByteView& v) { return v.matches(0, "AMF", 3); }, nullptr},
    {[](const ByteView& v) { return v.matches(0, "ASYLUM", 6); }, nullptr},
    // DSIK modules: "RIFF" with "DSMF" at 8; a RIFF file of any kind is refused.
    {[](const ByteView& v) { return v.tagAt(0, "RIFF"); }, nullptr},
    // Farandole Composer.
    {[](const ByteView& v) { return v.tagAt(0, "FAR\xfe"); }, nullptr},
    // General DigiMusic ("GMFS" at 71 as well).
    {[](const ByteView& v) { return v.tagAt(0, "GDM\xfe"); }, nullptr},
    {[](const ByteView& v) { return v.tagAt(0, "IMPM"); }, itAcceptable},
    // Imago Orpheus.
    {[](const ByteView& v) { return v.tagAt(60, "IM10"); }, nullptr},
    {[](const ByteView& v) { return modChannels(v) >= 0; }, modAcceptable},
    // OctaMED ("MMD0" ... "MMD3").
    {[](const ByteView& v) { return v.matches(0, "MMD", 3); }, nullptr},
    {[](const ByteView& v) { return v.matches(0, "MTM", 3); }, nullptr},
    {[](const ByteView& v) { return v.matches(0, "OKTASONG", 8); }, nullptr},
    {[](const ByteView& v) { return v.tagAt(44, "SCRM"); }, s3mAcceptable},
    // Scream Tracker 2: a tracker name at 20 and file type 2 (module) at 29; the type is enough here.
    {[](const ByteView& v) {
       uint32_t fileType = 0;
       return v.u8(29, fileType) && fileType == 2;
     },
     nullptr},
    // Scream Tracker Music Interface Kit.
    {[](const ByteView& v) { return v.tagAt(60, "SCRM"); }, nullptr},
    // UltraTracker.
    {[](const ByteView& v) { return v.matches(0, "MAS_UTrack_V", 12); }, nullptr},
    // Unreal packages.
    {[](const ByteView& v) { return v.tagAt(0, "\xc1\x83\x2a\x9e"); }, nullptr},
    // The decoder's own format and APlayer's.
    {[](const ByteView& v) { return v.matches(0, "UN0", 3) || v.tagAt(0, "APUN"); }, nullptr},
    {[](const ByteView& v) { return v.matches(0, "Extended Module: ", 17); }, xmAcceptable},
};

// Music files that SDL_mixer hands to its module player: the loader that would take the file must
// be one of MOD, S3M, XM and IT, and the file must pass that format's check. A file none of them
// claims would go to the decoder's last loader, which guesses at 15-instrument Soundtracker
// modules from their contents, and is refused.
bool moduleAcceptable(const ByteView& view) {
  for (const ModuleLoader& loader : kModuleLoaders)
    if (loader.claims(view)) return loader.acceptable != nullptr && loader.acceptable(view);
  return false;
}

bool sameLetters(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b)
    if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) return false;
  return *a == '\0' && *b == '\0';
}

MusicKind kindOfExtension(const char* fileName) {
  const char* dot = std::strrchr(fileName, '.');
  if (dot == nullptr) return MusicKind::None;
  const char* ext = dot + 1;
  if (sameLetters(ext, "WAV")) return MusicKind::Wave;
  if (sameLetters(ext, "MID") || sameLetters(ext, "MIDI") || sameLetters(ext, "KAR")) return MusicKind::Midi;
  if (sameLetters(ext, "OGG")) return MusicKind::Ogg;
  if (sameLetters(ext, "FLAC")) return MusicKind::Flac;
  if (sameLetters(ext, "MPG") || sameLetters(ext, "MPEG") || sameLetters(ext, "MP3") || sameLetters(ext, "MAD"))
    return MusicKind::Mp3;
  return MusicKind::None;
}

}  // namespace

bool sampleFileAcceptable(SoundFileBytes& file) {
  const ByteView view(file);
  if (view.tagAt(0, "RIFF")) return waveAcceptable(view, false);
  if (view.tagAt(0, "FORM")) return iffAcceptable(view, false);
  if (view.tagAt(0, "Crea")) return vocAcceptable(view);
  if (view.tagAt(0, "OggS")) return oggAcceptable(view);
  return false;
}

bool sampleFileAcceptable(const uint8_t* data, size_t size) {
  if (data == nullptr) return false;
  SoundFileMemory file(data, size);
  return sampleFileAcceptable(file);
}

MusicKind musicKindOf(const char* fileName, SoundFileBytes& file) {
  const ByteView view(file);
  if (!view.has(0, 12)) return MusicKind::None;
  const MusicKind byName = kindOfExtension(fileName != nullptr ? fileName : "");
  if (byName != MusicKind::None) return byName;
  if ((view.tagAt(0, "RIFF") && view.tagAt(8, "WAVE")) || view.tagAt(0, "FORM")) return MusicKind::Wave;
  if (view.tagAt(0, "OggS")) return MusicKind::Ogg;
  if (view.tagAt(0, "fLaC")) return MusicKind::Flac;
  if (view.tagAt(0, "MThd")) return MusicKind::Midi;
  if (view.matches(0, "ID3", 3) || mpegFrameAt(view, 0)) return MusicKind::Mp3;
  return MusicKind::Module;
}

bool musicFileAcceptable(MusicKind kind, SoundFileBytes& file) {
  const ByteView view(file);
  switch (kind) {
    case MusicKind::Wave:
      if (view.tagAt(0, "RIFF")) return waveAcceptable(view, true);
      return view.tagAt(0, "FORM") && iffAcceptable(view, true);
    case MusicKind::Ogg:
      return oggAcceptable(view);
    case MusicKind::Flac:
      return flacAcceptable(view);
    case MusicKind::Midi:
      return midiAcceptable(view);
    case MusicKind::Mp3:
      return mp3Acceptable(view);
    case MusicKind::Module:
      return moduleAcceptable(view);
    case MusicKind::None:
      break;
  }
  return false;
}
