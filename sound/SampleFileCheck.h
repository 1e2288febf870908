// The gate a sample file passes before SDL_mixer decodes it: the file's declared channel count and
// sample rate must be ones SDL's format converter can take.
//
// SDL 1.2 builds a fixed-length chain of conversion steps from the file's rate and channel count to
// the mixer's; a rate far from 44100 Hz, or no channels at all, overruns that chain and crashes the
// process inside SDL. This check reads the same header fields SDL_mixer reads and turns such files
// away, so a bad sample leaves its slot empty instead.
#pragma once

#include <cstddef>
#include <cstdint>

// What a sample file declares, as far as the conversion cares.
struct SampleHeader {
  uint32_t channels = 0;
  uint32_t rate = 0;
};

// Limits of what is handed to SDL_mixer: rates two octaves or more away from the extremes that
// still convert, and up to eight channels.
inline constexpr uint32_t kMinSampleRate = 2000;
inline constexpr uint32_t kMaxSampleRate = 384000;
inline constexpr uint32_t kMaxSampleChannels = 8;
// Larger files are not loaded as samples (SDL_mixer would hold all of them, converted, in memory).
inline constexpr size_t kMaxSampleFileBytes = 64u << 20;

// True when data (a whole sample file) is WAVE, AIFF, 8SVX, Creative VOC or Ogg Vorbis and
// every channel count and rate it declares where SDL_mixer looks is within the limits above.
bool sampleFileAcceptable(const uint8_t* data, size_t size);
