// The gate a sound file passes before SDL_mixer reads it: as a sample (decoded whole into a slot)
// or as music (streamed from the file while it plays).
//
// SDL 1.2 and SDL_mixer 1.2 trust the headers they read. A rate far from 44100 Hz or no channels
// overruns SDL's fixed chain of conversion steps; an ADPCM block size of 0 divides by zero; block and
// chunk sizes that do not match the data make the decoders read or write past their buffers, fail
// half-way and leak what they allocated, or walk the file forever. This check reads the same header
// fields, where the library reads them, and turns such files away, so a bad sample leaves its slot
// empty and bad music is reported instead of crashing, hanging or leaking inside the library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

// Random access to the bytes of a sound file.
class SoundFileBytes {
 public:
  virtual ~SoundFileBytes() = default;
  virtual uint64_t size() const = 0;
  // Copies count bytes from offset into out; false (out unspecified) when they are not all there.
  virtual bool read(uint64_t offset, size_t count, uint8_t* out) = 0;
};

// A whole file held in memory.
class SoundFileMemory : public SoundFileBytes {
 public:
  SoundFileMemory(const uint8_t* data, size_t size) : data(data), length(data == nullptr ? 0 : size) {}
  uint64_t size() const override { return length; }
  bool read(uint64_t offset, size_t count, uint8_t* out) override;

 private:
  const uint8_t* data;
  size_t length;
};

// An open file, read through a window so that chunk walks cost few system calls. The file's
// position is left anywhere; its owner seeks before reading it again.
class SoundFileStream : public SoundFileBytes {
 public:
  explicit SoundFileStream(FILE* file);
  uint64_t size() const override { return length; }
  bool read(uint64_t offset, size_t count, uint8_t* out) override;

 private:
  static constexpr size_t kWindowBytes = 64 * 1024;
  FILE* file;
  uint64_t length = 0;
  uint64_t windowStart = 0;
  std::vector<uint8_t> window;
};

// Limits of what is handed to SDL_mixer: rates two octaves or more away from the extremes that
// still convert, and up to eight channels.
inline constexpr uint32_t kMinSampleRate = 2000;
inline constexpr uint32_t kMaxSampleRate = 384000;
inline constexpr uint32_t kMaxSampleChannels = 8;
// Larger files are not loaded as samples (SDL_mixer would hold all of them, converted, in memory).
inline constexpr size_t kMaxSampleFileBytes = 64u << 20;

// True when data (a whole sample file) is WAVE, AIFF, 8SVX, Creative VOC or Ogg Vorbis and
// everything SDL_mixer's sample loader takes from its headers is within the limits above and
// consistent with the data.
bool sampleFileAcceptable(const uint8_t* data, size_t size);
bool sampleFileAcceptable(SoundFileBytes& file);

// The decoders SDL_mixer streams music with.
enum class MusicKind { None, Wave, Ogg, Flac, Midi, Mp3, Module };

// The decoder SDL_mixer's Mix_LoadMUS picks for a file: by the name's extension (any letter case)
// when it has a known one, else by the first twelve bytes; files it cannot tell apart go to the
// tracker-module decoder. None when the file is shorter than twelve bytes.
MusicKind musicKindOf(const char* fileName, SoundFileBytes& file);

// True when the file, read by the decoder of kind, passes the same checks as samples where that
// decoder reads the same containers (WAVE, AIFF, Ogg Vorbis), and otherwise has a header of its
// format whose sizes and counts fit the file (FLAC, MIDI, MP3, and the MOD, S3M, XM and IT
// tracker modules; other module formats are refused, and so is a file that one of the module
// decoder's other loaders would take before the format it passes as).
bool musicFileAcceptable(MusicKind kind, SoundFileBytes& file);
