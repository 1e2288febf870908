// The sample commands on a real SDL_mixer over SDL's dummy audio driver: handles, volumes, slot
// numbers, channel exhaustion, loading by any letter case and rejected files.
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "commands/sound/SoundCommands.h"
#include "support/CaseName.h"
#include "tests/sound/SoundTestSupport.h"

namespace {

using soundtest::SoundFixture;

class SoundCommands : public SoundFixture {};

// A handle is slot * 256 + channel, so slot 3 on channel 2 gives 3 * 256 + 2 = 770. 257 reads as
// slot 1 on channel 1. Slot 1 was never loaded, yet 257 answers 1, because only its channel part
// is asked.
TEST_F(SoundCommands, HandleIsSlotTimes256PlusChannel) {
  cmdLoadSound(longSample.c_str(), 0, 0);
  cmdLoadSound(longSample.c_str(), 3, 0);
  // Taking channels 0 and 1 first pushes the slot 3 play onto channel 2.
  ASSERT_EQ(cmdPlaySound(0, 0, 1), 0);  // channels 0 and 1 busy
  ASSERT_EQ(cmdPlaySound(0, 0, 1), 1);

  EXPECT_EQ(cmdPlaySound(3, 0, 1), 770);
  EXPECT_EQ(cmdSoundPlaying(770), 1);

  // The handle asks its own channel: once channel 2 stops, 770 is over while 0 and 1 play on.
  Mix_HaltChannel(2);
  EXPECT_EQ(cmdSoundPlaying(770), 0);
  EXPECT_EQ(cmdSoundPlaying(0), 1);
  EXPECT_EQ(cmdSoundPlaying(257), 1);
}

TEST_F(SoundCommands, FractionalSlotGivesTheHandleOfItsTruncatedSlot) {
  cmdLoadSound(longSample.c_str(), 3, 0);
  // 3.75 truncates to slot 3, and channel 0 is free, so the handle is 768.
  const Number handle = cmdPlaySound(3.75, 0, 1);
  EXPECT_EQ(handle, 3 * 256 + 0);
  EXPECT_EQ(cmdSoundPlaying(handle), 1);
}

// Each play within the mixing channel count lands on its own channel, 0 through 15, giving handles
// 256 to 271. The next play finds no free channel and returns -1, while the mixer still reports
// all 16 busy.
TEST_F(SoundCommands, SeventeenthSimultaneousSoundReturnsMinusOne) {
  cmdLoadSound(longSample.c_str(), 1, 0);
  std::set<Number> channels;
  for (int i = 0; i < AudioDevice::kMixingChannels; ++i) {
    const Number handle = cmdPlaySound(1, 0, 1);
    ASSERT_GE(handle, 256) << "sound " << i;
    channels.insert(handle - 256);
  }
  EXPECT_EQ(channels.size(), 16u);
  EXPECT_EQ(*channels.rbegin(), 15);

  EXPECT_EQ(cmdPlaySound(1, 0, 1), -1);
  EXPECT_EQ(Mix_Playing(-1), 16);
}

TEST_F(SoundCommands, SoundPlayingOnNegativeHandlesIsZeroWhileSoundsPlay) {
  cmdLoadSound(longSample.c_str(), 0, 0);
  for (int i = 0; i < 3; ++i) ASSERT_GE(cmdPlaySound(0, 0, 1), 0);
  // Asking the mixer about channel -1 would answer how many channels play (3).
  for (Number handle : {-1.0, -0.5, -256.0, -std::numeric_limits<Number>::infinity()}) {
    // The loop shares one test body, so the trace labels any failure with the handle that caused
    // it.
    SCOPED_TRACE(handle);
    EXPECT_EQ(cmdSoundPlaying(handle), 0);
  }
}

// With 16 mixing channels, 16 and up name no channel. 255 is channel 255 of slot 0, and NaN maps
// to no channel either, so all of them answer 0 without asking the mixer.
TEST_F(SoundCommands, SoundPlayingOnChannelsThatDoNotExistIsZero) {
  for (Number handle : {16.0, 255.0, 1e12, std::numeric_limits<Number>::quiet_NaN()}) {
    SCOPED_TRACE(handle);
    EXPECT_EQ(cmdSoundPlaying(handle), 0);
  }
}

// 128, 300, 1e12 and infinity all clamp to slot 127, for loading as well as playing. Playing slot
// 300 therefore gives a handle whose floor(handle / 256) is 127.
TEST_F(SoundCommands, SlotsFrom128UpMeanSlot127) {
  for (Number slot : {128.0, 200.0, 300.0, 1e12, std::numeric_limits<Number>::infinity()}) {
    SCOPED_TRACE(slot);
    cmdLoadSound(longSample.c_str(), slot, 0);
    EXPECT_NE(soundSlots->chunk(127), nullptr);
    EXPECT_EQ(soundSlots->chunk(128), nullptr);

    const Number handle = cmdPlaySound(300, 0, 1);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(std::floor(handle / 256), 127);
    EXPECT_EQ(cmdSoundPlaying(handle), 1);
    // Emptying slot 127 and stopping every channel makes each round start clean. Otherwise the
    // chunk(127) check would pass on the previous round's load.
    soundSlots->release(127);
    cmdStopSounds();
  }
}

// Slot 0 holds a sample, yet playing -0.5 still returns -1. A negative fraction is therefore
// refused, not truncated toward slot 0.
TEST_F(SoundCommands, NegativeSlotLoadsAndPlaysNothing) {
  cmdLoadSound(longSample.c_str(), 0, 0);
  for (Number slot : {-1.0, -0.5, -128.0, -1e12}) {
    SCOPED_TRACE(slot);
    cmdLoadSound(longSample.c_str(), slot, 0);
    EXPECT_EQ(cmdPlaySound(slot, 0, 1), -1);
  }
  // The scan starts at 1 because slot 0 was filled on purpose.
  for (int32_t index = 1; index < SoundSlots::kTableSize; ++index) EXPECT_EQ(soundSlots->chunk(index), nullptr);
  EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(SoundCommands, EmptySlotPlaysNothing) {
  EXPECT_EQ(cmdPlaySound(5, 0, 1), -1);
  EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(SoundCommands, StopSoundsStopsEveryChannel) {
  cmdLoadSound(longSample.c_str(), 0, 0);
  // The second argument runs -1, -0.5, 0 and 0.5 over the four plays.
  for (int i = 0; i < 4; ++i) ASSERT_GE(cmdPlaySound(0, i / 2.0 - 1, 1), 0);
  cmdStopSounds();
  EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(SoundCommands, LoadsNamesInAnotherLetterCase) {
  ASSERT_TRUE(wave::writeWave(scratch.file("Beep.WAV"), wave::sineTone(880, 0.1)));
  // On a case-sensitive file system "bEEP.wav" does not exist as written, so a filled slot shows
  // the lookup matched "Beep.WAV" regardless of letter case.
  cmdLoadSound(scratch.file("bEEP.wav").c_str(), 7, 0);
  EXPECT_NE(soundSlots->chunk(7), nullptr);
  EXPECT_GE(cmdPlaySound(7, 0, 1), 7 * 256);
}

TEST_F(SoundCommands, ReloadReplacesTheSample) {
  const std::string shortSample = scratch.file("short.wav");
  ASSERT_TRUE(wave::writeWave(shortSample, wave::sineTone(880, 0.1)));
  cmdLoadSound(longSample.c_str(), 2, 0);
  ASSERT_GE(cmdPlaySound(2, 0, 1), 0);
  // The long sample's byte length is kept to show that the reload really swapped in the shorter
  // one.
  const Uint32 longBytes = soundSlots->chunk(2)->alen;

  // Reloading the slot while its sample plays stops that sample before freeing it.
  cmdLoadSound(shortSample.c_str(), 2, 0);
  ASSERT_NE(soundSlots->chunk(2), nullptr);
  EXPECT_LT(soundSlots->chunk(2)->alen, longBytes);
  EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(SoundCommands, OggVorbisSampleLoads) {
  if (!soundtest::soxAvailable()) GTEST_SKIP() << "sox is not installed; it writes the Ogg Vorbis test file";
  const std::string ogg = scratch.file("tone.ogg");
  ASSERT_TRUE(soundtest::writeOggTone(ogg, 0.5, 1));
  cmdLoadSound(ogg.c_str(), 9, 0);
  // Asserting first keeps the next line from dereferencing a null chunk. 44100 frames * 4 bytes
  // per 16-bit stereo frame / 2 gives 88200 bytes.
  ASSERT_NE(soundSlots->chunk(9), nullptr);
  // Decoded to the mixer's format: half a second of 16-bit stereo at 44100 Hz.
  EXPECT_NEAR(soundSlots->chunk(9)->alen, 44100 * 4 / 2, 4096);
}

// Volume fractions and the chunk volume (0 ... 128) they set.
struct VolumeCase {
  // Fraction passed as the play command's third argument.
  Number volume;
  // Chunk volume expected afterwards, as read back from the mixer.
  int expected;
};

class SoundVolume : public SoundFixture, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(SoundVolume, MapsFractionToChunkVolume) {
  cmdLoadSound(longSample.c_str(), 0, 0);
  // Presetting 77, which appears in no expected value, shows whether the play wrote the volume at
  // all.
  Mix_VolumeChunk(soundSlots->chunk(0), 77);
  ASSERT_GE(cmdPlaySound(0, 0, GetParam().volume), 0);
  // Passing -1 only reads the chunk's volume, it does not change it.
  EXPECT_EQ(Mix_VolumeChunk(soundSlots->chunk(0), -1), GetParam().expected);
}

// The table fits whole percent scaled to 128 with truncation: 0.25 gives 25 * 128 / 100 = 32, and
// 0.011 gives 1 percent, 128 / 100, which is 1. Out-of-range and NaN values clamp into 0 to 128.
INSTANTIATE_TEST_SUITE_P(Table, SoundVolume,
                         ::testing::ValuesIn(std::vector<VolumeCase>{
                             {1.0, 128},
                             {0.5, 64},
                             {2.0, 128},
                             {-0.5, 0},
                             {0.0, 0},
                             {0.25, 32},
                             {0.999, 126},  // 99 percent, whole steps
                             {0.011, 1},
                             {std::numeric_limits<Number>::quiet_NaN(), 0},
                         }),
                         [](const auto& info) { return testsupport::caseNameOf("Volume", info.param.volume); });

// Files the sample loader must reject; each leaves its slot empty, including the sample that was in
// it before.
struct BadFileCase {
  const char* name;
  std::string bytes;
  // False leaves the path unwritten, which covers a file that does not exist.
  bool create;
};

class RejectedSampleFile : public SoundFixture, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(RejectedSampleFile, LeavesTheSlotEmpty) {
  const BadFileCase& bad = GetParam();
  const std::string path = scratch.file(bad.name);
  if (bad.create) std::ofstream(path, std::ios::binary) << bad.bytes;

  // Filling the slot first shows that a failed load empties an occupied slot, not just that it
  // leaves an empty slot empty.
  cmdLoadSound(longSample.c_str(), 4, 0);
  ASSERT_NE(soundSlots->chunk(4), nullptr);
  cmdLoadSound(path.c_str(), 4, 0);
  EXPECT_EQ(soundSlots->chunk(4), nullptr);
  EXPECT_EQ(cmdPlaySound(4, 0, 1), -1);
}

INSTANTIATE_TEST_SUITE_P(Table, RejectedSampleFile,
                         ::testing::ValuesIn(std::vector<BadFileCase>{
                             {"missing.wav", "", false},
                             {"empty.wav", "", true},
                             {"text.wav", "this is not a sound file at all, just text\n", true},
                             {"header-cut.wav", std::string("RIFF\x24\x00\x00\x00WAVEfmt ", 16), true},
                             {"no-data.wav",
                              std::string("RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00"
                                          "\x44\xac\x00\x00\x88\x58\x01\x00\x02\x00\x10\x00",
                                          36),
                              true},
                             {"bad-format.wav",
                              std::string("RIFF\x2c\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x63\x00\x01\x00"
                                          "\x44\xac\x00\x00\x88\x58\x01\x00\x02\x00\x10\x00"
                                          "data\x04\x00\x00\x00\x00\x00\x00\x00",
                                          48),
                              true},
                         }),
                         [](const auto& info) {
                           // Parameter names may hold only letters, digits and underscores, so
                           // "header-cut.wav" becomes "header_cut_wav".
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// A mixer that never opened, as at a start-up without a sound device. Run in a fresh child process:
// SDL_mixer 1.2 keeps stale state after closing, so a process that opened it once is no model.
void runWithoutMixer(const std::string& sample) {
  // An audio driver name SDL cannot find makes opening the mixer fail while the services are still
  // created.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  createSoundServices();
  EXPECT_NE(audioDevice, nullptr);
  EXPECT_FALSE(audioDevice->opened);
  // A device that never opened reports a granted frequency of 0.
  EXPECT_EQ(audioDevice->grantedSpec().frequency, 0);

  cmdLoadSound(sample.c_str(), 0, 0);
  EXPECT_EQ(soundSlots->chunk(0), nullptr);
  EXPECT_EQ(cmdPlaySound(0, 0, 1), -1);
  EXPECT_EQ(cmdSoundPlaying(0), 0);
  cmdStopSounds();
  ::testing::internal::CaptureStdout();
  cmdPlayMusic(sample.c_str());
  // rfind at position 0 is a prefix test: the output must begin with the bare notice line.
  EXPECT_EQ(::testing::internal::GetCapturedStdout().rfind("PLAYMUSIC:\n", 0), 0u);
  cmdStopMusic();
  // Tearing down resets both globals to null, as the next two checks confirm.
  destroySoundServices();
  EXPECT_EQ(audioDevice, nullptr);
  EXPECT_EQ(soundSlots, nullptr);
}

// The child runs this test's body again up to the statement and leaves by exit(): it removes its
// own scratch directory first, so none is left behind by it.
TEST(SoundCommandsWithoutMixerDeathTest, EveryCommandFailsQuietlyAndLeavesNoFiles) {
  // The parent writes the sample. The child sees the same path because it re-runs these lines
  // before the statement.
  soundtest::ScratchDirectory scratch;
  const std::string sample = scratch.file("beep.wav");
  ASSERT_TRUE(wave::writeWave(sample, wave::sineTone(880, 0.1)));
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Listing the scratch directories before the child runs lets the final check prove the child
  // left none of its own behind.
  const std::vector<std::string> before = soundtest::scratchDirectoriesOfThisTest();
  EXPECT_EXIT(
      {
        runWithoutMixer(sample);
        const int status = ::testing::Test::HasFailure() ? 1 : 0;
        scratch.remove();
        std::exit(status);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(soundtest::scratchDirectoriesOfThisTest(), before);
}

// No services were created, so soundSlots is null and each command returns its failure value
// instead of touching the mixer.
TEST(SoundCommandsBeforeStartUp, DoNothing) {
  ASSERT_EQ(soundSlots, nullptr);
  cmdLoadSound("anything.wav", 0, 0);
  EXPECT_EQ(cmdPlaySound(0, 0, 1), -1);
  EXPECT_EQ(cmdSoundPlaying(0), 0);
}

// Each of the three movie commands, the query included, prints the same notice once, so three
// calls give three lines.
TEST(MovieCommands, PrintTheNoticeAndAnswerZero) {
  ::testing::internal::CaptureStdout();
  cmdPlayMovie("intro.mpg");
  cmdLoopMovie("intro.mpg");
  EXPECT_EQ(cmdMovieQuery(), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "PLAYMOVIE + LOOPMOVIE only on Win32\n"
            "PLAYMOVIE + LOOPMOVIE only on Win32\n"
            "PLAYMOVIE + LOOPMOVIE only on Win32\n");
}

}  // namespace
