// The sample gate: which declared channel counts and rates reach SDL_mixer, per container, and that
// headers SDL's converter cannot take leave the slot empty instead of crashing the process.
#include <gtest/gtest.h>

#include <fstream>

#include "sound/SampleFileCheck.h"
#include "sound/SoundCommands.h"
#include "tests/sound/SampleFileBuilders.h"
#include "tests/sound/SoundTestSupport.h"

namespace {

using samplefiles::Bytes;

struct GateCase {
  const char* name;
  Bytes bytes;
  bool accepted;
  bool loads;  // SDL_mixer makes a sample of it once accepted
};

// A WAVE whose odd-sized "LIST" chunk has no pad byte, so that only an unpadded walk finds "fmt ".
Bytes waveWithUnpaddedList(uint32_t channels, uint32_t rate) {
  Bytes b = samplefiles::waveFile(channels, rate, 1);
  b.erase(b.begin() + 21);
  return b;
}

Bytes truncated(Bytes b, size_t size) {
  b.resize(size);
  return b;
}

Bytes withHugeList() {
  Bytes b = samplefiles::waveFile(1, 8000, 4);
  b[16] = b[17] = b[18] = b[19] = 0xFF;
  return b;
}

std::vector<GateCase> gateCases() {
  using namespace samplefiles;
  return {
      {"WaveMono8000", waveFile(1, 8000), true, true},
      {"WaveStereo44100", waveFile(2, 44100), true, true},
      {"WaveEightChannels48000", waveFile(8, 48000), true, true},
      {"WaveLowestRate", waveFile(1, 2000), true, true},
      {"WaveHighestRate", waveFile(2, 384000), true, true},
      {"WaveNoChannels", waveFile(0, 44100), false, false},
      {"WaveNineChannels", waveFile(9, 44100), false, false},
      {"WaveRate0", waveFile(1, 0), false, false},
      {"WaveRate1", waveFile(2, 1), false, false},
      {"WaveRateJustTooLow", waveFile(1, 1999), false, false},
      {"WaveRateJustTooHigh", waveFile(1, 384001), false, false},
      {"WaveRateHuge", waveFile(2, 4000000000u), false, false},
      {"WaveListBeforeFormat", waveFile(2, 22050, 4), true, true},
      {"WaveOddListPadded", waveFile(2, 22050, 3), true, false},
      {"WaveOddListUnpaddedBadFormat", waveWithUnpaddedList(0, 22050), false, false},
      {"WaveListRunsPastTheEnd", withHugeList(), false, false},
      {"WaveCutInRate", truncated(waveFile(1, 8000), 26), false, false},
      {"WaveCutAfterMagic", truncated(waveFile(1, 8000), 4), false, false},
      {"AiffMono8000", aiff(1, 8000), true, true},
      {"AiffStereo44100", aiff(2, 44100), true, true},
      {"AiffNoChannels", aiff(0, 44100), false, false},
      {"AiffRate0", aiff(1, 0), false, false},
      {"AiffRate100", aiff(1, 100), false, false},
      {"AiffRateHuge", aiff(1, 100000000), false, false},
      {"AiffCutInCommon", truncated(aiff(1, 8000), 30), false, false},
      {"EightSvx8000", eightSvx(8000), true, true},
      {"EightSvx65535", eightSvx(65535), true, true},
      {"EightSvxRate0", eightSvx(0), false, false},
      {"EightSvxRate100", eightSvx(100), false, false},
      {"VocSlowConstant", vocTimeConstant(6), true, true},
      {"Voc8000", vocTimeConstant(131), true, true},
      {"VocFastestConstant", vocTimeConstant(255), true, true},
      {"VocRateBlockStereo44100", vocRate(2, 44100), true, true},
      {"VocRateBlockRate1", vocRate(1, 1), false, false},
      {"VocRateBlockRateHuge", vocRate(2, 100000000), false, false},
      {"VocRateBlockNoChannels", vocRate(0, 8000), false, false},
      {"VocRateBlockSixteenChannels", vocRate(16, 8000), false, false},
      {"VocCutInBlock", truncated(vocRate(1, 8000), 30), false, false},
      {"OggStereo44100", oggIdentification(2, 44100), true, false},
      {"OggRate1", oggIdentification(1, 1), false, false},
      {"OggRateHuge", oggIdentification(2, 100000000), false, false},
      {"OggNoChannels", oggIdentification(0, 44100), false, false},
      {"MidiFile", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}, false, false},
      {"Empty", Bytes{}, false, false},
  };
}

std::string caseName(const ::testing::TestParamInfo<GateCase>& info) { return info.param.name; }

class SampleGate : public ::testing::TestWithParam<GateCase> {};

TEST_P(SampleGate, AcceptsOnlyWhatConverts) {
  EXPECT_EQ(sampleFileAcceptable(GetParam().bytes.data(), GetParam().bytes.size()), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(Table, SampleGate, ::testing::ValuesIn(gateCases()), caseName);

// The same files loaded into a slot on a real mixer: accepted files become samples, refused ones
// leave the slot empty (before the gate, many of these crashed the process inside SDL).
class SampleGateLoad : public soundtest::SoundFixture, public ::testing::WithParamInterface<GateCase> {};

TEST_P(SampleGateLoad, FillsTheSlotOnlyWithSamplesThatConvert) {
  const std::string path = scratch.file("sample.bin");
  const Bytes& bytes = GetParam().bytes;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  cmdLoadSound(longSample.c_str(), 6, 0);
  cmdLoadSound(path.c_str(), 6, 0);
  EXPECT_EQ(soundSlots->chunk(6) != nullptr, GetParam().loads);
  if (GetParam().loads) {
    EXPECT_GE(cmdPlaySound(6, 0, 1), 6 * 256);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, SampleGateLoad, ::testing::ValuesIn(gateCases()), caseName);

TEST(SampleGate, NullDataIsRefused) { EXPECT_FALSE(sampleFileAcceptable(nullptr, 100)); }

}  // namespace
