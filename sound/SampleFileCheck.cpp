// Header reading for the sample gate.
//
// Format: the first bytes name the container, as SDL_mixer dispatches on them: "RIFF" (WAVE),
// "FORM" (AIFF or 8SVX), "Crea" (Creative VOC), "OggS" (Ogg Vorbis). Anything else is refused
// (SDL_mixer has no other sample loader).
// Limits: every read is checked against the buffer; chunk and block walks only move forward and
// stop at the end of the data, so they end after at most size / 4 steps.
// Failure: a header that cannot be found where SDL_mixer would look, or that declares values
// outside the limits, refuses the file.
// Trust: none; the data is whatever was on disk. The chunk walks follow SDL's and SDL_mixer's own
// (WAVE without pad bytes after odd-sized chunks, AIFF and 8SVX with them).
#include "sound/SampleFileCheck.h"

#include <cstring>

namespace {

// Bounded little- and big-endian reads; out of range reads give false.
class ByteView {
 public:
  ByteView(const uint8_t* data, size_t size) : data(data), size(size) {}

  bool has(size_t at, size_t count) const { return at <= size && count <= size - at; }
  bool tagAt(size_t at, const char* tag) const { return has(at, 4) && std::memcmp(data + at, tag, 4) == 0; }
  bool le16(size_t at, uint32_t& v) const { return read(at, 2, false, v); }
  bool le32(size_t at, uint32_t& v) const { return read(at, 4, false, v); }
  bool be16(size_t at, uint32_t& v) const { return read(at, 2, true, v); }
  bool be32(size_t at, uint32_t& v) const { return read(at, 4, true, v); }
  bool u8(size_t at, uint32_t& v) const { return read(at, 1, false, v); }
  bool le24(size_t at, uint32_t& v) const { return read(at, 3, false, v); }
  bool be24(size_t at, uint32_t& v) const { return read(at, 3, true, v); }
  const uint8_t* at(size_t offset) const { return data + offset; }
  size_t length() const { return size; }

 private:
  bool read(size_t at, size_t count, bool bigEndian, uint32_t& v) const {
    if (!has(at, count)) return false;
    v = 0;
    for (size_t i = 0; i < count; ++i) {
      const uint32_t byte = data[at + (bigEndian ? i : count - 1 - i)];
      v = (v << 8) | byte;
    }
    return true;
  }

  const uint8_t* data;
  size_t size;
};

bool withinLimits(uint32_t channels, uint32_t rate) {
  return channels >= 1 && channels <= kMaxSampleChannels && rate >= kMinSampleRate && rate <= kMaxSampleRate;
}

// Offset of the next chunk after one whose data starts at dataAt with length bytes (and a pad byte
// after an odd length when padded); 0 when the chunk runs past the end.
size_t nextChunk(const ByteView& view, size_t dataAt, uint32_t length, bool padded) {
  size_t next = dataAt;
  if (length > view.length() - next) return 0;
  next += length;
  if (padded && (length & 1) != 0) ++next;
  return next;
}

// WAVE: after "RIFF" size "WAVE", chunks "fact", "LIST", "bext" and "JUNK" may come first; the next
// chunk must be "fmt " (channels at +2, rate at +4, little-endian); then chunks up to "data". SDL
// reads each of these whole, without pad bytes between them, and fails on one that runs past the
// end, so such a file is refused here before SDL allocates what its header claims.
bool waveAcceptable(const ByteView& view) {
  if (!view.tagAt(8, "WAVE")) return false;
  size_t at = 12;
  auto skipChunk = [&] {
    uint32_t length = 0;
    if (!view.le32(at + 4, length)) return false;
    at = nextChunk(view, at + 8, length, false);
    return at != 0;
  };
  while (view.tagAt(at, "fact") || view.tagAt(at, "LIST") || view.tagAt(at, "bext") || view.tagAt(at, "JUNK"))
    if (!skipChunk()) return false;
  if (!view.tagAt(at, "fmt ")) return false;
  uint32_t channels = 0, rate = 0;
  if (!view.le16(at + 10, channels) || !view.le32(at + 12, rate) || !withinLimits(channels, rate)) return false;
  while (!view.tagAt(at, "data"))
    if (!skipChunk()) return false;
  return skipChunk();
}

// The rate of an AIFF "COMM" chunk: an 80-bit IEEE extended number. Rates below 1 or too large for
// 32 bits come back as 0, which fails the limits.
uint32_t extendedRate(const uint8_t* p) {
  const int exponent = ((p[0] & 0x7F) << 8 | p[1]) - 16383;
  if ((p[0] & 0x80) != 0 || exponent < 0 || exponent > 31) return 0;
  uint64_t mantissa = 0;
  for (int i = 2; i < 10; ++i) mantissa = (mantissa << 8) | p[i];
  return static_cast<uint32_t>(mantissa >> (63 - exponent));
}

// FORM files: "AIFF" needs "COMM" (channels big-endian 16-bit at +0, frames 32-bit at +2, bits
// 16-bit at +6, extended rate at +8) and "SSND"; "8SVX" (mono) needs "VHDR" (one-shot and repeat
// sample counts 32-bit at +0 and +4, rate 16-bit at +12) and "BODY". SDL_mixer walks the chunks (odd
// lengths padded) until it has both, and never stops if a chunk points past the end before that,
// so both must be reached with every chunk on the way (and those two) inside the data. The sound
// the header declares must fit in the data chunk: SDL_mixer allocates what the header says and
// leaks it when the data falls short.
bool iffAcceptable(const ByteView& view) {
  const bool aiff = view.tagAt(8, "AIFF");
  if (!aiff && !view.tagAt(8, "8SVX")) return false;
  const char* headerTag = aiff ? "COMM" : "VHDR";
  const char* dataTag = aiff ? "SSND" : "BODY";
  bool header = false, data = false;
  uint64_t declaredBytes = 0, dataBytes = 0;
  for (size_t at = 12; view.has(at, 8);) {
    uint32_t length = 0;
    view.be32(at + 4, length);
    if (length == 0) return false;  // SDL_mixer gives up here
    if (view.tagAt(at, headerTag)) {
      uint32_t channels = 1, rate = 0;
      if (aiff) {
        uint32_t frames = 0, bits = 0;
        if (!view.be16(at + 8, channels) || !view.be32(at + 10, frames) || !view.be16(at + 14, bits) ||
            !view.has(at + 16, 10))
          return false;
        rate = extendedRate(view.at(at + 16));
        declaredBytes = uint64_t{frames} * channels * ((bits + 7) / 8);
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
      dataBytes = aiff ? (length >= 8 ? length - 8 : 0) : length;
    }
    at = nextChunk(view, at + 8, length, true);
    if (at == 0) return false;
    if (header && data) return declaredBytes <= dataBytes;
  }
  return false;
}

// Creative VOC: "Creative Voice File" 0x1A, the header size (little-endian 16-bit at 20), then
// blocks of type (1 byte) and length (24-bit) up to a type 0 or the end of the data. Rates come from
// a time constant in blocks 1 and 3 (always 3906 ... 1000000 Hz, which converts), from block 8
// (16-bit constant and a stereo flag, for the sound block 1 that must follow it) and from block 9
// (32-bit rate and a channel count). Every block must lie inside the data, a sound block (1 or 9)
// must exist and nothing may follow the terminator; SDL_mixer's reader misbehaves on files that
// break this (a division by zero, writes past its buffer).
bool vocAcceptable(const ByteView& view) {
  static constexpr char kMagic[] = "Creative Voice File\x1a";
  if (!view.has(0, 20) || std::memcmp(view.at(0), kMagic, 20) != 0) return false;
  uint32_t headerSize = 0;
  if (!view.le16(20, headerSize)) return false;
  bool sound = false, extended = false;
  size_t at = headerSize;
  uint32_t type = 0;
  for (; view.u8(at, type) && type != 0;) {
    uint32_t length = 0;
    if (!view.le24(at + 1, length)) return false;
    if (extended && type != 1) return false;
    extended = false;
    if (type == 8) {
      uint32_t constant = 0, mode = 0;
      if (length < 4 || !view.le16(at + 4, constant) || !view.u8(at + 7, mode)) return false;
      const uint32_t channels = mode + 1;
      const uint32_t rate = 256000000u / (65536u - constant) / channels;
      if (!withinLimits(channels, rate)) return false;
      extended = true;
    } else if (type == 9) {
      uint32_t rate = 0, channels = 0;
      if (length < 12 || !view.le32(at + 4, rate) || !view.u8(at + 9, channels)) return false;
      if (!withinLimits(channels, rate)) return false;
      sound = true;
    } else if (type == 1) {
      if (length < 2) return false;
      sound = true;
    }
    at = nextChunk(view, at + 4, length, false);
    if (at == 0) return false;
  }
  // SDL_mixer reads on past a terminator, so nothing may follow one.
  if (view.has(at, 1) && at + 1 != view.length()) return false;
  return sound && !extended;
}

// Ogg Vorbis: the first page carries the identification packet "\x01vorbis", version (32-bit),
// channels (8-bit) and rate (32-bit, little-endian).
bool oggAcceptable(const ByteView& view) {
  uint32_t segments = 0;
  if (!view.u8(26, segments)) return false;
  const size_t packet = 27 + segments;
  if (!view.has(packet, 16) || std::memcmp(view.at(packet), "\x01vorbis", 7) != 0) return false;
  uint32_t channels = 0, rate = 0;
  return view.u8(packet + 11, channels) && view.le32(packet + 12, rate) && withinLimits(channels, rate);
}

}  // namespace

bool sampleFileAcceptable(const uint8_t* data, size_t size) {
  if (data == nullptr) return false;
  const ByteView view(data, size);
  if (view.tagAt(0, "RIFF")) return waveAcceptable(view);
  if (view.tagAt(0, "FORM")) return iffAcceptable(view);
  if (view.tagAt(0, "Crea")) return vocAcceptable(view);
  if (view.tagAt(0, "OggS")) return oggAcceptable(view);
  return false;
}
