// Small sample files of each container SDL_mixer reads, built byte by byte with a chosen channel
// count and rate, for the sample-gate tests. The audio is a short square wave; only the headers
// matter.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace samplefiles {

using Bytes = std::vector<uint8_t>;

inline void tag(Bytes& b, const char* t) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i]));
}
// n bytes of v, least or most significant first (bytes beyond the eighth are zero).
inline uint8_t byteOf(uint64_t v, int i) { return i < 8 ? static_cast<uint8_t>(v >> (8 * i)) : 0; }
inline void le(Bytes& b, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(byteOf(v, i));
}
inline void be(Bytes& b, uint64_t v, int n) {
  for (int i = n - 1; i >= 0; --i) b.push_back(byteOf(v, i));
}
inline void patchBe32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * (3 - i)));
}

constexpr int kFrames = 400;
inline int16_t square(int i) { return (i / 20) % 2 == 0 ? 8000 : -8000; }

// 16-bit PCM WAVE; an optional "LIST" chunk of listBytes (odd sizes get a pad byte) before "fmt ".
inline Bytes waveFile(uint32_t channels, uint32_t rate, int listBytes = -1) {
  Bytes b;
  tag(b, "RIFF");
  le(b, 0, 4);
  tag(b, "WAVE");
  if (listBytes >= 0) {
    tag(b, "LIST");
    le(b, static_cast<uint32_t>(listBytes), 4);
    b.insert(b.end(), static_cast<size_t>(listBytes + (listBytes & 1)), 'x');
  }
  tag(b, "fmt ");
  le(b, 16, 4);
  le(b, 1, 2);
  le(b, channels, 2);
  le(b, rate, 4);
  le(b, uint64_t{rate} * channels * 2, 4);
  le(b, channels * 2, 2);
  le(b, 16, 2);
  tag(b, "data");
  le(b, uint64_t{kFrames} * channels * 2, 4);
  for (int i = 0; i < kFrames; ++i)
    for (uint32_t c = 0; c < channels; ++c) le(b, static_cast<uint16_t>(square(i)), 2);
  const uint32_t riffSize = static_cast<uint32_t>(b.size() - 8);
  for (int i = 0; i < 4; ++i) b[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(riffSize >> (8 * i));
  return b;
}

// An 80-bit extended number holding a whole rate (0 stays all zero).
inline void extended(Bytes& b, uint32_t rate) {
  if (rate == 0) return le(b, 0, 10);
  int exponent = 31;
  while ((rate >> exponent) == 0) --exponent;
  be(b, static_cast<uint64_t>(16383 + exponent), 2);
  be(b, uint64_t{rate} << (63 - exponent), 8);
}

// 8- or 16-bit AIFF: "COMM" then "SSND" (offset and block size 0, then the frames).
inline Bytes aiff(uint32_t channels, uint32_t rate, uint32_t frames = kFrames, uint32_t bits = 16) {
  const uint32_t bytes = bits / 8;
  Bytes b;
  tag(b, "FORM");
  be(b, 0, 4);
  tag(b, "AIFF");
  tag(b, "COMM");
  be(b, 18, 4);
  be(b, channels, 2);
  be(b, frames, 4);
  be(b, bits, 2);
  extended(b, rate);
  tag(b, "SSND");
  be(b, 8 + uint64_t{frames} * channels * bytes, 4);
  be(b, 0, 8);
  for (uint32_t i = 0; i < frames; ++i)
    for (uint32_t c = 0; c < channels; ++c) be(b, static_cast<uint16_t>(square(static_cast<int>(i))), bytes);
  patchBe32(b, 4, static_cast<uint32_t>(b.size() - 8));
  return b;
}
// Where aiff() puts the "SSND" chunk's offset field.
constexpr size_t kAiffSoundOffsetField = 46;

// 4-bit ADPCM WAVE: MS ADPCM (format 2, with its seven standard coefficient pairs) or IMA ADPCM
// (format 0x11), with the given block size and samples per block, and `blocks` blocks whose bytes
// are all `fill` (0: predictor 0 and step index 0 in every block header, silence after).
constexpr uint32_t kMsAdpcm = 2;
constexpr uint32_t kImaAdpcm = 0x11;
inline Bytes adpcmWave(uint32_t encoding, uint32_t channels, uint32_t blockAlign, uint32_t samplesPerBlock,
                       int blocks = 4, uint8_t fill = 0) {
  static constexpr int16_t kCoefficients[7][2] = {{256, 0}, {512, -256}, {0, 0},     {192, 64},
                                                  {240, 0}, {460, -208}, {392, -232}};
  const bool ms = encoding == kMsAdpcm;
  Bytes b;
  tag(b, "RIFF");
  le(b, 0, 4);
  tag(b, "WAVE");
  tag(b, "fmt ");
  le(b, ms ? 50 : 20, 4);
  le(b, encoding, 2);
  le(b, channels, 2);
  le(b, 8000, 4);
  le(b, samplesPerBlock == 0 ? 0 : uint64_t{8000} * blockAlign / samplesPerBlock, 4);
  le(b, blockAlign, 2);
  le(b, 4, 2);
  le(b, ms ? 32 : 2, 2);
  le(b, samplesPerBlock, 2);
  if (ms) {
    le(b, 7, 2);
    for (const auto& pair : kCoefficients) {
      le(b, static_cast<uint16_t>(pair[0]), 2);
      le(b, static_cast<uint16_t>(pair[1]), 2);
    }
  }
  tag(b, "data");
  le(b, uint64_t{blockAlign} * static_cast<uint32_t>(blocks), 4);
  b.insert(b.end(), size_t{blockAlign} * static_cast<size_t>(blocks), fill);
  const uint32_t riffSize = static_cast<uint32_t>(b.size() - 8);
  for (int i = 0; i < 4; ++i) b[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(riffSize >> (8 * i));
  return b;
}
// The samples a block of the given size holds, as encoders write them.
inline uint32_t msSamplesPerBlock(uint32_t channels, uint32_t blockAlign) {
  return (blockAlign - 7 * channels) * 2 / channels + 2;
}
inline uint32_t imaSamplesPerBlock(uint32_t channels, uint32_t blockAlign) {
  return (blockAlign - 4 * channels) * 8 / (4 * channels) + 1;
}

// Mono 8-bit 8SVX: "VHDR" then "BODY".
inline Bytes eightSvx(uint32_t rate) {
  Bytes b;
  tag(b, "FORM");
  be(b, 0, 4);
  tag(b, "8SVX");
  tag(b, "VHDR");
  be(b, 20, 4);
  be(b, kFrames, 4);
  be(b, 0, 4);
  be(b, 0, 4);
  be(b, rate, 2);
  be(b, 1, 1);
  be(b, 0, 1);
  be(b, 0x10000, 4);
  tag(b, "BODY");
  be(b, kFrames, 4);
  for (int i = 0; i < kFrames; ++i) b.push_back(static_cast<uint8_t>(square(i) / 256));
  patchBe32(b, 4, static_cast<uint32_t>(b.size() - 8));
  return b;
}

inline Bytes vocHeader() {
  static constexpr char kMagic[] = "Creative Voice File\x1a";
  Bytes b;
  for (int i = 0; i < 20; ++i) b.push_back(static_cast<uint8_t>(kMagic[i]));
  le(b, 0x1A, 2);
  le(b, 0x010A, 2);
  le(b, 0x1129, 2);
  return b;
}

// Creative VOC sound blocks, to be put together by vocFile: type 1 (mono unsigned 8-bit at the
// rate of a time constant), type 9 (its own rate, sample size, channel count and encoding), type 8
// (the 16-bit time constant and stereo flag of the type 1 block after it) and type 3 (silence).
inline Bytes vocBlock1(uint8_t timeConstant, int frames = kFrames) {
  Bytes b{1};
  le(b, static_cast<uint32_t>(frames + 2), 3);
  b.push_back(timeConstant);
  b.push_back(0);
  for (int i = 0; i < frames; ++i) b.push_back(static_cast<uint8_t>(128 + square(i) / 256));
  return b;
}
inline Bytes vocBlock9(uint32_t channels, uint32_t rate, uint32_t bits = 8, uint32_t encoding = 0) {
  const uint64_t dataBytes = uint64_t{kFrames} * channels * (bits / 8);
  Bytes b{9};
  le(b, 12 + dataBytes, 3);
  le(b, rate, 4);
  b.push_back(static_cast<uint8_t>(bits));
  b.push_back(static_cast<uint8_t>(channels));
  le(b, encoding, 2);
  le(b, 0, 4);
  for (uint64_t i = 0; i < dataBytes; ++i) b.push_back(static_cast<uint8_t>(128 + square(static_cast<int>(i)) / 256));
  return b;
}
inline Bytes vocBlock8(uint32_t rate, uint8_t stereoFlag) {
  Bytes b{8};
  le(b, 4, 3);
  le(b, 65536 - 256000000 / (rate * (stereoFlag != 0 ? 2 : 1)), 2);
  b.push_back(0);
  b.push_back(stereoFlag);
  return b;
}
inline Bytes vocBlock3(uint8_t timeConstant) {
  Bytes b{3};
  le(b, 3, 3);
  le(b, 1000, 2);
  b.push_back(timeConstant);
  return b;
}
// The header, the blocks and a terminator.
inline Bytes vocFile(std::initializer_list<Bytes> blocks) {
  Bytes b = vocHeader();
  for (const Bytes& block : blocks) b.insert(b.end(), block.begin(), block.end());
  b.push_back(0);
  return b;
}

inline Bytes vocTimeConstant(uint8_t timeConstant) { return vocFile({vocBlock1(timeConstant)}); }
inline Bytes vocRate(uint32_t channels, uint32_t rate) { return vocFile({vocBlock9(channels, rate)}); }

// The first page of an Ogg Vorbis stream, up to the identification header's rate (no CRC): enough
// for the gate, never a playable file.
inline Bytes oggIdentification(uint32_t channels, uint32_t rate) {
  Bytes b;
  tag(b, "OggS");
  b.insert(b.end(), 22, 0);
  b.push_back(1);
  b.push_back(30);
  const char kPacket[] = "\x01vorbis";
  for (int i = 0; i < 7; ++i) b.push_back(static_cast<uint8_t>(kPacket[i]));
  le(b, 0, 4);
  b.push_back(static_cast<uint8_t>(channels));
  le(b, rate, 4);
  le(b, 0, 12);
  b.push_back(0xB8);
  b.push_back(1);
  return b;
}

// The checksum of an Ogg page (CRC-32, polynomial 0x04C11DB7, not reflected, over the page with its
// checksum field zero).
inline uint32_t oggPageChecksum(const Bytes& page) {
  uint32_t crc = 0;
  for (uint8_t byte : page) {
    crc ^= uint32_t{byte} << 24;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) != 0 ? crc << 1 ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

// A chained Ogg Vorbis file made from a real one (pages laid end to end): the file, junkBytes bytes
// of junk, then the file again as a second logical stream (another serial number) whose
// identification header claims secondRate, every page with a correct checksum. Empty when stream is
// not a run of whole pages starting with an identification page.
inline Bytes chainedOggStreams(const Bytes& stream, size_t junkBytes, uint32_t secondRate) {
  Bytes b = stream;
  b.insert(b.end(), junkBytes, 'J');
  for (size_t at = 0; at < stream.size();) {
    if (at + 27 > stream.size() || stream[at] != 'O' || stream[at + 1] != 'g') return {};
    const size_t segments = stream[at + 26];
    size_t end = at + 27 + segments;
    if (end > stream.size()) return {};
    for (size_t i = 0; i < segments; ++i) end += stream[at + 27 + i];
    if (end > stream.size()) return {};
    Bytes page(stream.begin() + static_cast<std::ptrdiff_t>(at), stream.begin() + static_cast<std::ptrdiff_t>(end));
    page[14] ^= 0x5A;  // the serial number
    if (at == 0) {
      const size_t packet = 27 + segments;
      if (page.size() < packet + 16 || page[packet] != 1) return {};
      for (int i = 0; i < 4; ++i)
        page[packet + 12 + static_cast<size_t>(i)] = static_cast<uint8_t>(secondRate >> (8 * i));
    }
    for (size_t i = 22; i < 26; ++i) page[i] = 0;
    const uint32_t crc = oggPageChecksum(page);
    for (int i = 0; i < 4; ++i) page[22 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (8 * i));
    b.insert(b.end(), page.begin(), page.end());
    at = end;
  }
  return b;
}

// A four-channel ProTracker module ("M.K."): 31 empty instruments, a song of one pattern (patterns
// 0 ... maxPattern stored), all rows empty.
inline Bytes modFile(uint8_t maxPattern = 0) {
  Bytes b(1084, 0);
  const char kTitle[] = "gate test";
  for (size_t i = 0; i + 1 < sizeof kTitle; ++i) b[i] = static_cast<uint8_t>(kTitle[i]);
  b[950] = 1;
  b[951] = 127;
  b[952] = maxPattern;
  b[1080] = 'M';
  b[1081] = '.';
  b[1082] = 'K';
  b[1083] = '.';
  b.insert(b.end(), (size_t{maxPattern} + 1) * 4 * 64 * 4, 0);
  return b;
}

// A standard MIDI file of format 1 with `tracks` tracks declared and `stored` stored, each holding a
// note and the end of the track.
inline Bytes midiFile(uint32_t tracks = 1, uint32_t stored = 1, uint32_t division = 96) {
  Bytes b;
  tag(b, "MThd");
  be(b, 6, 4);
  be(b, 1, 2);
  be(b, tracks, 2);
  be(b, division, 2);
  for (uint32_t t = 0; t < stored; ++t) {
    tag(b, "MTrk");
    const uint8_t kEvents[] = {0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00};
    be(b, sizeof kEvents, 4);
    b.insert(b.end(), kEvents, kEvents + sizeof kEvents);
  }
  return b;
}

}  // namespace samplefiles
