// Header reading for the sample gate.
//
// Format: the first bytes name the container, as SDL_mixer dispatches on them: "RIFF" (WAVE),
// "FORM" (AIFF or 8SVX), "Crea" (Creative VOC), "OggS" (Ogg Vorbis). Anything else is refused
// (SDL_mixer has no other sample loader).
// Limits: every read is checked against the buffer; chunk and block walks only move forward and
// stop at the end of the data, so they end after at most size / 4 steps.
// Failure: a header that cannot be found where SDL_mixer would look, or that declares values
// outside the limits, refuses the file.
// Trust: none; the data is whatever was on disk. Where SDL_mixer's walk over chunks could differ
// from ours (pad bytes after odd-sized chunks), both walks are checked.
#include "sound/SampleFileCheck.h"

#include <cstring>
#include <initializer_list>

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

// Offset of the next chunk after one whose data starts at dataAt with length bytes; 0 past the end.
size_t nextChunk(const ByteView& view, size_t dataAt, uint32_t length, bool padded) {
  size_t next = dataAt;
  if (length > view.length() - next) return 0;
  next += length;
  if (padded && (length & 1) != 0) ++next;
  return next;
}

// WAVE: after "RIFF" size "WAVE", chunks "fact", "LIST", "bext" and "JUNK" may come first; the next
// chunk must be "fmt " (channels at +2, rate at +4, little-endian).
bool waveAcceptable(const ByteView& view) {
  if (!view.tagAt(8, "WAVE")) return false;
  bool found = false;
  for (bool padded : {false, true}) {
    size_t at = 12;
    while (view.tagAt(at, "fact") || view.tagAt(at, "LIST") || view.tagAt(at, "bext") || view.tagAt(at, "JUNK")) {
      uint32_t length = 0;
      if (!view.le32(at + 4, length)) return false;
      at = nextChunk(view, at + 8, length, padded);
      if (at == 0) return false;
    }
    if (!view.tagAt(at, "fmt ")) continue;
    uint32_t channels = 0, rate = 0;
    if (!view.le16(at + 10, channels) || !view.le32(at + 12, rate)) return false;
    if (!withinLimits(channels, rate)) return false;
    found = true;
  }
  return found;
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

// FORM files: "AIFF" with "COMM" (channels big-endian 16-bit at +0, extended rate at +8) or "8SVX"
// (mono) with "VHDR" (rate big-endian 16-bit at +12). Every such chunk on either walk is checked.
bool iffAcceptable(const ByteView& view) {
  const bool aiff = view.tagAt(8, "AIFF");
  if (!aiff && !view.tagAt(8, "8SVX")) return false;
  const char* headerTag = aiff ? "COMM" : "VHDR";
  bool found = false;
  for (bool padded : {false, true}) {
    for (size_t at = 12; at != 0 && view.has(at, 8);) {
      uint32_t length = 0;
      view.be32(at + 4, length);
      if (view.tagAt(at, headerTag)) {
        uint32_t channels = 1, rate = 0;
        if (aiff) {
          if (!view.be16(at + 8, channels) || !view.has(at + 16, 10)) return false;
          rate = extendedRate(view.at(at + 16));
        } else if (!view.be16(at + 20, rate)) {
          return false;
        }
        if (!withinLimits(channels, rate)) return false;
        found = true;
      }
      if (length == 0) break;
      at = nextChunk(view, at + 8, length, padded);
    }
  }
  return found;
}

// Creative VOC: "Creative Voice File" 0x1A, the header size (little-endian 16-bit at 20), then
// blocks of type (1 byte) and length (24-bit). Rates come from a time constant in blocks 1 and 3
// (always 3906 ... 1000000 Hz, which converts), from block 8 (16-bit constant, stereo flag) and from
// block 9 (32-bit rate and a channel count).
bool vocAcceptable(const ByteView& view) {
  static constexpr char kMagic[] = "Creative Voice File\x1a";
  if (!view.has(0, 20) || std::memcmp(view.at(0), kMagic, 20) != 0) return false;
  uint32_t headerSize = 0;
  if (!view.le16(20, headerSize)) return false;
  bool found = false;
  size_t at = headerSize;
  for (uint32_t type = 0; view.u8(at, type) && type != 0;) {
    uint32_t length = 0;
    if (!view.le24(at + 1, length)) return false;
    if (type == 1 || type == 3) {
      found = true;
    } else if (type == 8) {
      uint32_t constant = 0, mode = 0;
      if (!view.le16(at + 4, constant) || !view.u8(at + 7, mode)) return false;
      const uint32_t channels = mode + 1;
      const uint32_t rate = 256000000u / (65536u - constant) / channels;
      if (!withinLimits(channels, rate)) return false;
      found = true;
    } else if (type == 9) {
      uint32_t rate = 0, channels = 0;
      if (!view.le32(at + 4, rate) || !view.u8(at + 9, channels)) return false;
      if (!withinLimits(channels, rate)) return false;
      found = true;
    }
    at = nextChunk(view, at + 4, length, false);
    if (at == 0) break;
  }
  return found;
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
