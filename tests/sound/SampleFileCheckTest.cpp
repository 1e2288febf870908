// The sample gate: which declared channel counts and rates reach SDL_mixer, per container, and that
// headers SDL's converter cannot take leave the slot empty instead of crashing the process.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "commands/sound/SoundCommands.h"
#include "sound/SampleFileCheck.h"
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

// A WAVE whose odd-sized "LIST" chunk has no pad byte after it, as SDL reads them.
Bytes waveWithUnpaddedList(uint32_t channels, uint32_t rate) {
  Bytes b = samplefiles::waveFile(channels, rate, 1);
  b.erase(b.begin() + 21);
  return b;
}

// A WAVE whose "fmt " or "data" chunk claims more bytes than the file holds.
Bytes waveWithLongChunk(const char* tag) {
  Bytes b = samplefiles::waveFile(1, 8000);
  for (size_t at = 12; at + 8 <= b.size(); ++at)
    if (std::equal(tag, tag + 4, b.begin() + static_cast<std::ptrdiff_t>(at))) {
      b[at + 7] = 0x7F;
      break;
    }
  return b;
}

// A WAVE whose "fmt " chunk is cut to length bytes (the data chunk follows at once).
Bytes waveWithFormatLength(uint32_t length) {
  Bytes b = samplefiles::waveFile(1, 8000);
  b.erase(b.begin() + 20 + length, b.begin() + 36);
  b[16] = static_cast<uint8_t>(length);
  return b;
}

// An ADPCM WAVE whose "fmt " chunk is cut to length bytes.
Bytes truncatedFormat(Bytes b, uint32_t length) {
  const uint32_t old = b[16] | b[17] << 8;
  b.erase(b.begin() + 20 + length, b.begin() + 20 + old);
  b[16] = static_cast<uint8_t>(length);
  return b;
}

// A VOC whose first block claims length bytes.
Bytes vocWithBlockLength(Bytes b, uint32_t length) {
  b[27] = static_cast<uint8_t>(length);
  b[28] = static_cast<uint8_t>(length >> 8);
  b[29] = static_cast<uint8_t>(length >> 16);
  return b;
}

// A VOC with only an extended block (type 8: time constant, packing, stereo flag), no sound after.
Bytes vocExtendedOnly() {
  Bytes b = samplefiles::vocHeader();
  b.push_back(8);
  samplefiles::le(b, 4, 3);
  samplefiles::le(b, 65536 - 256000000 / 8000, 2);
  b.push_back(0);
  b.push_back(0);
  b.push_back(0);
  return b;
}

// A VOC followed, after its terminator, by the start of a continuation block far larger than the
// file.
Bytes withTrailingBlock(Bytes b) {
  for (uint8_t byte : {0x02, 0x99, 0x01, 0xAF, 0xC7}) b.push_back(byte);
  return b;
}

// A FORM file whose header chunk (first after "FORM") holds value at offset.
Bytes withHeaderValue(Bytes b, size_t offset, uint32_t value) {
  samplefiles::patchBe32(b, offset, value);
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

// A FORM file with an extra chunk (declared length, then content bytes) before its first chunk.
Bytes withChunkFirst(const Bytes& form, uint32_t length, size_t contentBytes) {
  Bytes b;
  for (size_t i = 0; i < 12; ++i) b.push_back(form[i]);
  samplefiles::tag(b, "NAME");
  samplefiles::be(b, length, 4);
  for (size_t i = 0; i < contentBytes; ++i) b.push_back('n');
  for (size_t i = 12; i < form.size(); ++i) b.push_back(form[i]);
  samplefiles::patchBe32(b, 4, static_cast<uint32_t>(b.size() - 8));
  return b;
}

// A FORM file cut just before its chunk with the given tag.
Bytes cutBefore(const Bytes& form, const char* tag) {
  for (size_t at = 12; at + 4 <= form.size(); ++at)
    if (std::equal(tag, tag + 4, form.begin() + static_cast<std::ptrdiff_t>(at))) return truncated(form, at);
  return form;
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
      // SDL reads WAVE chunks without pad bytes, and each one whole.
      {"WaveOddListUnpadded", waveWithUnpaddedList(2, 22050), true, true},
      {"WaveOddListUnpaddedBadFormat", waveWithUnpaddedList(0, 22050), false, false},
      {"WaveOddListPadded", waveFile(2, 22050, 3), false, false},
      {"WaveFormatPastTheEnd", waveWithLongChunk("fmt "), false, false},
      {"WaveDataPastTheEnd", waveWithLongChunk("data"), false, false},
      {"WaveListRunsPastTheEnd", withHugeList(), false, false},
      {"WaveCutInRate", truncated(waveFile(1, 8000), 26), false, false},
      {"WaveCutAfterMagic", truncated(waveFile(1, 8000), 4), false, false},
      {"WaveFormatChunkShort", waveWithFormatLength(14), false, false},
      // ADPCM: SDL divides by the block size, sizes its output by the samples per block, and
      // indexes its predictor table with each block's first bytes. The crafted ones killed the
      // process (division by zero) or failed half-way and leaked the decoded buffer.
      {"MsAdpcmMono", adpcmWave(kMsAdpcm, 1, 256, msSamplesPerBlock(1, 256)), true, true},
      {"MsAdpcmStereo", adpcmWave(kMsAdpcm, 2, 512, msSamplesPerBlock(2, 512)), true, true},
      {"MsAdpcmFewerSamplesThanTheBlockHolds", adpcmWave(kMsAdpcm, 1, 256, 100), true, true},
      {"ImaAdpcmMono", adpcmWave(kImaAdpcm, 1, 256, imaSamplesPerBlock(1, 256)), true, true},
      {"ImaAdpcmStereo", adpcmWave(kImaAdpcm, 2, 2048, imaSamplesPerBlock(2, 2048)), true, true},
      {"MsAdpcmBlockAlign0", adpcmWave(kMsAdpcm, 1, 0, 500), false, false},
      {"ImaAdpcmBlockAlign0", adpcmWave(kImaAdpcm, 1, 0, 505), false, false},
      {"MsAdpcmBlockSmallerThanItsHeader", adpcmWave(kMsAdpcm, 2, 13, 2), false, false},
      {"MsAdpcmNoSamplesPerBlock", adpcmWave(kMsAdpcm, 1, 256, 0), false, false},
      {"MsAdpcmMoreSamplesThanTheBlockHolds", adpcmWave(kMsAdpcm, 1, 256, 502), false, false},
      {"MsAdpcmHalfByteSamples", adpcmWave(kMsAdpcm, 1, 256, 499), false, false},
      {"MsAdpcmThreeChannels", adpcmWave(kMsAdpcm, 3, 768, 500), false, false},
      {"MsAdpcmPredictorOutOfRange", adpcmWave(kMsAdpcm, 1, 256, 500, 4, 7), false, false},
      {"MsAdpcmCoefficientsCut", truncatedFormat(adpcmWave(kMsAdpcm, 1, 256, 500), 40), false, false},
      {"ImaAdpcmNoSamplesPerBlock", adpcmWave(kImaAdpcm, 1, 256, 0), false, false},
      {"ImaAdpcmMoreSamplesThanTheBlockHolds", adpcmWave(kImaAdpcm, 1, 256, 513), false, false},
      {"ImaAdpcmPartialGroup", adpcmWave(kImaAdpcm, 1, 256, 504), false, false},
      {"ImaAdpcmThreeChannels", adpcmWave(kImaAdpcm, 3, 768, 505, 1), false, false},
      {"ImaAdpcmFormatWithoutSamplesPerBlock", truncatedFormat(adpcmWave(kImaAdpcm, 1, 256, 505), 18), false, false},
      {"AiffMono8000", aiff(1, 8000), true, true},
      {"AiffStereo44100", aiff(2, 44100), true, true},
      {"AiffNoChannels", aiff(0, 44100), false, false},
      {"AiffRate0", aiff(1, 0), false, false},
      {"AiffRate100", aiff(1, 100), false, false},
      {"AiffRateHuge", aiff(1, 100000000), false, false},
      {"AiffCutInCommon", truncated(aiff(1, 8000), 30), false, false},
      // SDL_mixer walks AIFF chunks until it has both "COMM" and "SSND": an odd chunk with its pad
      // byte loads, a chunk pointing past the end or a missing "SSND" would never end the walk.
      {"AiffOddChunkPadded", withChunkFirst(aiff(1, 8000), 3, 4), true, true},
      {"AiffOddChunkUnpadded", withChunkFirst(aiff(1, 8000), 3, 3), false, false},
      {"AiffChunkPastTheEnd", withChunkFirst(aiff(1, 8000), 0x10000000, 4), false, false},
      {"AiffChunkWrapsBack", withChunkFirst(aiff(1, 8000), 0xFFFFFFF8u, 4), false, false},
      {"AiffEmptyChunk", withChunkFirst(aiff(1, 8000), 0, 0), false, false},
      {"AiffWithoutSoundData", cutBefore(aiff(1, 8000), "SSND"), false, false},
      // SDL_mixer allocates what the header declares and leaks it when the data falls short.
      {"AiffDeclaresMoreFramesThanItHolds", withHeaderValue(aiff(1, 8000), 22, 2 * kFrames), false, false},
      {"EightSvxDeclaresMoreThanItsBody", withHeaderValue(eightSvx(8000), 20, kFrames + 1), false, false},
      {"AiffSoundDataCut", truncated(aiff(1, 8000), aiff(1, 8000).size() - 2), false, false},
      // SDL_mixer reads the sound from the "SSND" offset on, and leaks its buffer when that runs
      // short or there is nothing to read.
      {"AiffSoundOffsetPastTheData", withHeaderValue(aiff(1, 8000), kAiffSoundOffsetField, 4), false, false},
      {"AiffNoFrames", aiff(1, 8000, 0), false, false},
      {"Aiff8Bit", aiff(2, 22050, kFrames, 8), true, true},
      {"Aiff24Bit", aiff(1, 8000, kFrames, 24), false, false},
      // Frames of 6 bytes: SDL_mixer rounds the length with a mask meant for powers of two and
      // copies more than it allocated unless the mask leaves the length as it is.
      {"AiffThreeChannelsMaskedLength", aiff(3, 44100, 401), false, false},
      {"AiffSixChannelsMaskedLength", aiff(6, 44100, 401), false, false},
      {"AiffSixChannelsWholeLength", aiff(6, 44100, 400), true, true},
      {"EightSvx8000", eightSvx(8000), true, true},
      {"EightSvx65535", eightSvx(65535), true, true},
      {"EightSvxRate0", eightSvx(0), false, false},
      {"EightSvxRate100", eightSvx(100), false, false},
      {"EightSvxChunkPastTheEnd", withChunkFirst(eightSvx(8000), 0xFFFFFFF0u, 4), false, false},
      {"EightSvxWithoutBody", cutBefore(eightSvx(8000), "BODY"), false, false},
      {"VocSlowConstant", vocTimeConstant(6), true, true},
      {"Voc8000", vocTimeConstant(131), true, true},
      {"VocFastestConstant", vocTimeConstant(255), true, true},
      {"VocRateBlockStereo44100", vocRate(2, 44100), true, true},
      {"VocRateBlockRate1", vocRate(1, 1), false, false},
      {"VocRateBlockRateHuge", vocRate(2, 100000000), false, false},
      {"VocRateBlockNoChannels", vocRate(0, 8000), false, false},
      {"VocRateBlockSixteenChannels", vocRate(16, 8000), false, false},
      {"VocCutInBlock", truncated(vocRate(1, 8000), 30), false, false},
      // Found by fuzzing: SDL_mixer's reader divides by zero or reads for a long time on these.
      {"VocBlockPastTheEnd", vocWithBlockLength(vocTimeConstant(131), 0xEA0642), false, false},
      {"VocExtendedWithoutSound", vocExtendedOnly(), false, false},
      {"VocBytesAfterTheTerminator", withTrailingBlock(vocTimeConstant(131)), false, false},
      {"VocWithoutTerminator", truncated(vocTimeConstant(131), vocTimeConstant(131).size() - 1), true, true},
      // SDL_mixer takes the sample's format from the first sound block; a later one that describes
      // its data differently made it fail and leak what it had read (about 1 MB a load with large
      // blocks), and block 8's mono flag made it divide by zero.
      {"VocTwoBlocksAlike", vocFile({vocBlock1(131), vocBlock1(131)}), true, true},
      {"VocTwoRateBlocksAlike", vocFile({vocBlock9(2, 22050), vocBlock9(2, 22050)}), true, true},
      {"VocSilenceAtAnotherRate", vocFile({vocBlock1(131), vocBlock3(200), vocBlock1(131)}), true, true},
      {"VocExtendedStereo", vocFile({vocBlock8(8000, 1), vocBlock1(131), vocBlock8(8000, 1), vocBlock1(0)}), true,
       true},
      {"VocBlock1ThenRateBlockAlike", vocFile({vocBlock1(131), vocBlock9(1, 8000)}), false, false},
      {"VocBlock1ThenRateBlockOtherRate", vocFile({vocBlock1(131), vocBlock9(2, 44100, 16, 4)}), false, false},
      {"VocRateBlockThenBlock1", vocFile({vocBlock9(1, 8000), vocBlock1(131)}), false, false},
      {"VocTwoBlocksOtherRates", vocFile({vocBlock1(131), vocBlock1(200)}), false, false},
      {"VocTwoRateBlocksOtherChannels", vocFile({vocBlock9(1, 22050), vocBlock9(2, 22050)}), false, false},
      {"VocExtendedThenPlainBlock", vocFile({vocBlock8(8000, 1), vocBlock1(131), vocBlock1(131)}), false, false},
      {"VocExtendedMono", vocFile({vocBlock8(8000, 0), vocBlock1(131)}), false, false},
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

// Music decoders read the same containers with less care, so nothing refused as a sample passes as
// music, whichever decoder its bytes choose.
TEST_P(SampleGate, RefusedSamplesAreRefusedAsMusic) {
  Bytes bytes = GetParam().bytes;
  SoundFileMemory file(bytes.data(), bytes.size());
  if (!GetParam().accepted) {
    EXPECT_FALSE(musicFileAcceptable(musicKindOf("music", file), file));
  }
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
