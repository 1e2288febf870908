// Small sample files of each container SDL_mixer reads, built byte by byte with a chosen channel
// count and rate, for the sample-gate tests. The audio is a short square wave; only the headers
// matter.
#pragma once

#include <cmath>
#include <cstdint>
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

// Creative VOC, block type 1: mono unsigned 8-bit at the rate of a time constant.
inline Bytes vocTimeConstant(uint8_t timeConstant) {
  Bytes b = vocHeader();
  b.push_back(1);
  le(b, kFrames + 2, 3);
  b.push_back(timeConstant);
  b.push_back(0);
  for (int i = 0; i < kFrames; ++i) b.push_back(static_cast<uint8_t>(128 + square(i) / 256));
  b.push_back(0);
  return b;
}

// Creative VOC, block type 9: unsigned 8-bit PCM with its own rate and channel count.
inline Bytes vocRate(uint32_t channels, uint32_t rate) {
  Bytes b = vocHeader();
  b.push_back(9);
  le(b, 12 + uint64_t{kFrames} * channels, 3);
  le(b, rate, 4);
  b.push_back(8);
  b.push_back(static_cast<uint8_t>(channels));
  le(b, 0, 2);
  le(b, 0, 4);
  for (int i = 0; i < kFrames; ++i)
    for (uint32_t c = 0; c < channels; ++c) b.push_back(static_cast<uint8_t>(128 + square(i) / 256));
  b.push_back(0);
  return b;
}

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
