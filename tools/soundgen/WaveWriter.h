// Writing 16-bit PCM WAVE files and generating the test tones written into them.
//
// Used by the sound tests, the sound demo and the soundgen tool, so that every sample file they
// play is made here rather than taken from elsewhere. Header-only; beyond the C++ library it uses
// only the header-only ByteWriter.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "runtime/ByteWriter.h"

namespace wave {

// Interleaved signed 16-bit frames.
struct Pcm16 {
  int sampleRate = 44100;
  int channels = 1;
  std::vector<int16_t> samples;
};

// The 44-byte RIFF/WAVE header followed by the samples, little-endian. False when the file cannot
// be written completely.
inline bool writeWave(const std::string& path, const Pcm16& pcm) {
  const uint32_t dataBytes = static_cast<uint32_t>(pcm.samples.size() * 2);
  const uint32_t blockAlign = static_cast<uint32_t>(pcm.channels) * 2;
  ByteWriter out;
  out.reserve(44 + size_t{dataBytes});
  out.put("RIFF", 4);
  out.u32(36 + dataBytes);
  out.put("WAVE", 4);
  out.put("fmt ", 4);
  out.u32(16);
  out.u16(1);  // PCM
  out.u16(static_cast<uint32_t>(pcm.channels));
  out.u32(static_cast<uint32_t>(pcm.sampleRate));
  out.u32(static_cast<uint32_t>(pcm.sampleRate) * blockAlign);
  out.u16(blockAlign);
  out.u16(16);
  out.put("data", 4);
  out.u32(dataBytes);
  for (int16_t s : pcm.samples) out.u16(static_cast<uint16_t>(s));
  const std::vector<uint8_t>& bytes = out.bytes();

  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

// A mono sine tone of frequency Hz, amplitude 0 ... 1, with 5 ms fades at both ends (no clicks).
inline Pcm16 sineTone(double frequency, double seconds, double amplitude = 0.5, int sampleRate = 44100) {
  Pcm16 pcm;
  pcm.sampleRate = sampleRate;
  const size_t frames = static_cast<size_t>(seconds * sampleRate);
  const size_t fade = static_cast<size_t>(0.005 * sampleRate);
  pcm.samples.resize(frames);
  for (size_t i = 0; i < frames; ++i) {
    double gain = amplitude;
    if (i < fade) gain *= static_cast<double>(i) / static_cast<double>(fade);
    if (frames - i < fade) gain *= static_cast<double>(frames - i) / static_cast<double>(fade);
    const double t = static_cast<double>(i) / sampleRate;
    pcm.samples[i] = static_cast<int16_t>(std::lround(32767.0 * gain * std::sin(2 * std::numbers::pi * frequency * t)));
  }
  return pcm;
}

// A mono tone that slides from one frequency to another (a simple "whoop" or "drop" effect).
inline Pcm16 sweep(double fromHz, double toHz, double seconds, double amplitude = 0.5, int sampleRate = 44100) {
  Pcm16 pcm;
  pcm.sampleRate = sampleRate;
  const size_t frames = static_cast<size_t>(seconds * sampleRate);
  pcm.samples.resize(frames);
  double phase = 0;
  for (size_t i = 0; i < frames; ++i) {
    const double progress = static_cast<double>(i) / static_cast<double>(frames);
    phase += 2 * std::numbers::pi * (fromHz + (toHz - fromHz) * progress) / sampleRate;
    const double envelope = amplitude * (1 - progress);
    pcm.samples[i] = static_cast<int16_t>(std::lround(32767.0 * envelope * std::sin(phase)));
  }
  return pcm;
}

// A stereo loop of simple arpeggiated notes, a few seconds long, for use as music.
inline Pcm16 arpeggioLoop(double seconds = 4.0, int sampleRate = 44100) {
  static constexpr double kNotes[] = {261.63, 329.63, 392.00, 523.25, 392.00, 329.63};
  Pcm16 pcm;
  pcm.sampleRate = sampleRate;
  pcm.channels = 2;
  const size_t frames = static_cast<size_t>(seconds * sampleRate);
  const size_t noteFrames = static_cast<size_t>(sampleRate / 4);
  pcm.samples.resize(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    const double note = kNotes[(i / noteFrames) % std::size(kNotes)];
    const double within = static_cast<double>(i % noteFrames) / static_cast<double>(noteFrames);
    const double t = static_cast<double>(i) / sampleRate;
    const double value = 0.25 * (1 - within) * std::sin(2 * std::numbers::pi * note * t);
    const double bass = 0.15 * std::sin(2 * std::numbers::pi * kNotes[0] / 2 * t);
    pcm.samples[2 * i] = static_cast<int16_t>(std::lround(32767.0 * (value + bass)));
    pcm.samples[2 * i + 1] = static_cast<int16_t>(std::lround(32767.0 * (0.8 * value + bass)));
  }
  return pcm;
}

}  // namespace wave
