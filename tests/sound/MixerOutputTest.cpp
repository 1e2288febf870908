// What the mixer really produces: SDL's disk audio driver writes the mixed stream to a file, which
// is read back and measured per channel. Also the buffering SDL granted for the fixed mixer
// settings.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "commands/sound/SoundCommands.h"
#include "tests/sound/SoundTestSupport.h"

namespace {

// Levels of one channel over the region where the tone sounds.
struct ChannelLevel {
  double rms = 0;
  double peak = 0;
  double frequency = 0;  // from zero crossings
};

double toDecibels(double rms) { return rms > 0 ? 20 * std::log10(rms / 32768.0) : -999; }

// Reads raw interleaved signed 16-bit little-endian stereo frames.
std::vector<int16_t> readRawStereo(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    const auto lo = static_cast<uint8_t>(bytes[2 * i]);
    const auto hi = static_cast<uint8_t>(bytes[2 * i + 1]);
    samples[i] = static_cast<int16_t>(lo | (hi << 8));
  }
  return samples;
}

// Measures channel (0 left, 1 right) between the first and last frame where either channel is
// louder than threshold.
ChannelLevel measure(const std::vector<int16_t>& stereo, int channel, int threshold = 500) {
  const size_t frames = stereo.size() / 2;
  size_t first = frames, last = 0;
  for (size_t i = 0; i < frames; ++i) {
    if (std::abs(stereo[2 * i]) > threshold || std::abs(stereo[2 * i + 1]) > threshold) {
      first = std::min(first, i);
      last = i;
    }
  }
  ChannelLevel level;
  if (first >= last) return level;
  double sum = 0;
  int crossings = 0;
  for (size_t i = first; i <= last; ++i) {
    const int16_t v = stereo[2 * i + static_cast<size_t>(channel)];
    sum += static_cast<double>(v) * v;
    level.peak = std::max(level.peak, std::abs(static_cast<double>(v)));
    if (i > first && (stereo[2 * (i - 1) + static_cast<size_t>(channel)] < 0) != (v < 0)) ++crossings;
  }
  const double count = static_cast<double>(last - first + 1);
  level.rms = std::sqrt(sum / count);
  level.frequency = crossings / 2.0 / (count / 44100.0);
  return level;
}

struct PanCase {
  const char* name;
  Number pan;
  bool leftSounds;
  bool rightSounds;
};

class PannedToneOutput : public ::testing::TestWithParam<PanCase> {};

// A half-second 440 Hz tone at half amplitude (-9 dBFS RMS) played once at the case's pan.
TEST_P(PannedToneOutput, ReachesOnlyTheChannelsItIsPannedTo) {
  const PanCase& pan = GetParam();
  soundtest::ScratchDirectory scratch;
  const std::string tone = scratch.file("a440.wav");
  const std::string output = scratch.file("output.raw");
  ASSERT_TRUE(wave::writeWave(tone, wave::sineTone(440, 0.5, 0.5)));

  soundtest::useDiskDriver(output);
  createSoundServices();
  ASSERT_TRUE(audioDevice->opened) << "the disk audio driver did not open";
  cmdLoadSound(tone.c_str(), 0, 0);
  const Number handle = cmdPlaySound(0, pan.pan, 1);
  ASSERT_GE(handle, 0);
  EXPECT_TRUE(soundtest::waitUntil([&] { return cmdSoundPlaying(handle) == 0; }));
  SDL_Delay(20);  // a few more buffers of silence after the tone
  destroySoundServices();

  const std::vector<int16_t> stereo = readRawStereo(output);
  ASSERT_GT(stereo.size(), 44100u) << "less than half a second of output";
  const ChannelLevel left = measure(stereo, 0);
  const ChannelLevel right = measure(stereo, 1);
  std::printf("pan %+g: left RMS %.1f (%.1f dBFS, peak %.0f, %.1f Hz); right RMS %.1f (%.1f dBFS, peak %.0f)\n",
              pan.pan, left.rms, toDecibels(left.rms), left.peak, left.frequency, right.rms, toDecibels(right.rms),
              right.peak);
  RecordProperty("left_dbfs", std::to_string(toDecibels(left.rms)));
  RecordProperty("right_dbfs", std::to_string(toDecibels(right.rms)));

  const double toneRms = 0.5 * 32767 / std::sqrt(2.0);
  for (const auto& [level, sounds] : {std::pair{left, pan.leftSounds}, std::pair{right, pan.rightSounds}}) {
    if (sounds) {
      EXPECT_NEAR(level.rms, toneRms, toneRms * 0.1);
      EXPECT_NEAR(level.frequency, 440, 5);
    } else {
      EXPECT_LT(level.peak, 64) << "a silent side must stay below -54 dBFS";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, PannedToneOutput,
                         ::testing::ValuesIn(std::vector<PanCase>{
                             {"HardLeft", -1, true, false},
                             {"BeyondLeft", -7, true, false},
                             {"HardRight", 1, false, true},
                             {"Centred", 0, true, true},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

// Bytes per audio callback, seen by a post-mix hook: the buffer SDL granted.
std::atomic<int> postMixBytes{0};
void recordPostMix(void*, Uint8*, int len) { postMixBytes = len; }

TEST(MixerLatency, BufferOf256FramesIsUnder10Milliseconds) {
  soundtest::ScratchDirectory scratch;
  soundtest::useDiskDriver(scratch.file("output.raw"));
  createSoundServices();
  ASSERT_TRUE(audioDevice->opened);
  const MixerSpec spec = audioDevice->grantedSpec();
  Mix_SetPostMix(recordPostMix, nullptr);
  ASSERT_TRUE(soundtest::waitUntil([] { return postMixBytes.load() > 0; }));
  Mix_SetPostMix(nullptr, nullptr);
  destroySoundServices();

  EXPECT_EQ(spec.frequency, AudioDevice::kFrequency);
  EXPECT_EQ(spec.format, AUDIO_S16LSB);
  EXPECT_EQ(spec.channels, AudioDevice::kChannels);
  const int frames = postMixBytes / (2 * spec.channels);
  const double milliseconds = 1000.0 * frames / spec.frequency;
  std::printf("granted: %d Hz, format 0x%04x, %d channels, %d-frame buffer = %.2f ms\n", spec.frequency, spec.format,
              spec.channels, frames, milliseconds);
  EXPECT_EQ(frames, AudioDevice::kBufferFrames);
  EXPECT_LT(milliseconds, 10.0);
}

}  // namespace
