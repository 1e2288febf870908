// The music commands on a real SDL_mixer over SDL's dummy audio driver: looping at full volume,
// replacing, stopping, and the report of a file that does not load.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "commands/sound/SoundCommands.h"
#include "sound/Music.h"
#include "tests/sound/SampleFileBuilders.h"
#include "tests/sound/SoundTestSupport.h"

namespace {

using soundtest::SoundFixture;

// Each test starts from a fresh SoundFixture and then writes a one-second arpeggio loop to
// music.wav; an ASSERT in SetUp stops the test if that write fails.
class MusicCommands : public SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    ASSERT_TRUE(wave::writeWave(music, wave::arpeggioLoop(1.0)));
  }
  // Built from the base fixture's scratch directory, which already exists because base members are
  // constructed first.
  const std::string music = scratch.file("music.wav");
};

TEST_F(MusicCommands, PlaysLoopingAtFullVolume) {
  // A track much shorter than the wait: still playing afterwards only if it loops.
  const std::string blip = scratch.file("blip.wav");
  ASSERT_TRUE(wave::writeWave(blip, wave::sineTone(440, 0.02)));
  // Lowering the volume first means the full-volume check below can only pass if cmdPlayMusic set
  // the volume itself.
  Mix_VolumeMusic(10);
  cmdPlayMusic(blip.c_str());
  EXPECT_TRUE(musicLoaded());
  // An argument of -1 reads the music volume without changing it.
  EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME);
  // The wait is ten times the 20 ms blip, so the track can only still be playing if it loops.
  SDL_Delay(200);
  EXPECT_EQ(Mix_PlayingMusic(), 1);
}

TEST_F(MusicCommands, NewTrackReplacesTheOld) {
  cmdPlayMusic(music.c_str());
  ASSERT_EQ(Mix_GetMusicType(nullptr), MUS_WAV);
  // The skip comes after the WAV check, so loading a WAV is still tested when sox is missing.
  if (!soundtest::soxAvailable()) GTEST_SKIP() << "sox is not installed; it writes the Ogg Vorbis test file";
  const std::string ogg = scratch.file("music.ogg");
  ASSERT_TRUE(soundtest::writeOggTone(ogg, 1.0, 2));
  cmdPlayMusic(ogg.c_str());
  EXPECT_EQ(Mix_GetMusicType(nullptr), MUS_OGG);
  EXPECT_EQ(Mix_PlayingMusic(), 1);
}

TEST_F(MusicCommands, StopMusicStopsAndForgetsIt) {
  cmdPlayMusic(music.c_str());
  ASSERT_EQ(Mix_PlayingMusic(), 1);
  cmdStopMusic();
  EXPECT_EQ(Mix_PlayingMusic(), 0);
  EXPECT_FALSE(musicLoaded());
  // Stopping when nothing is loaded must leave the state unchanged and must not fail.
  cmdStopMusic();  // nothing to stop
  EXPECT_FALSE(musicLoaded());
}

TEST_F(MusicCommands, MissingFileReportsAndStopsThePreviousTrack) {
  cmdPlayMusic(music.c_str());
  ASSERT_EQ(Mix_PlayingMusic(), 1);

  ::testing::internal::CaptureStdout();
  cmdPlayMusic(scratch.file("missing.ogg").c_str());
  const std::string output = ::testing::internal::GetCapturedStdout();

  // Calling rfind with position 0 tests for a prefix: the output must begin with the header.
  ASSERT_EQ(output.rfind("PLAYMUSIC:\n", 0), 0u) << output;
  // 11 is the length of "PLAYMUSIC:\n", so what remains is SDL's error text and its newline.
  const std::string error = output.substr(11);
  EXPECT_GT(error.size(), 1u) << "SDL's error text is missing";
  EXPECT_EQ(error.back(), '\n');
  EXPECT_EQ(Mix_PlayingMusic(), 0);
  EXPECT_FALSE(musicLoaded());
}

TEST_F(MusicCommands, RefusedFileReportsAndStopsThePreviousTrack) {
  cmdPlayMusic(music.c_str());
  ASSERT_EQ(Mix_PlayingMusic(), 1);
  // No channels: SDL's converter crashed the process on this one.
  const std::string silent = scratch.file("silent.wav");
  const samplefiles::Bytes bytes = samplefiles::waveFile(0, 44100);
  std::ofstream(silent, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

  ::testing::internal::CaptureStdout();
  cmdPlayMusic(silent.c_str());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "PLAYMUSIC:\nUnsupported or damaged music file '" + silent + "'\n");
  EXPECT_EQ(Mix_PlayingMusic(), 0);
  EXPECT_FALSE(musicLoaded());
}

TEST_F(MusicCommands, NonRegularFileIsReportedWithoutWaiting) {
  // Opening a FIFO for reading would wait for a writer forever.
  const std::string fifo = scratch.file("music.wav");
  // SetUp already wrote a file at this path, and mkfifo fails on a path that exists.
  std::filesystem::remove(fifo);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ::testing::internal::CaptureStdout();
  cmdPlayMusic(fifo.c_str());
  // "Couldn't open", not the refusal message, shows that the FIFO is rejected before any of its
  // bytes are read.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "PLAYMUSIC:\nCouldn't open '" + fifo + "'\n");
  EXPECT_FALSE(musicLoaded());
}

TEST_F(MusicCommands, OpensTheNameExactlyAsSpelled) {
  ASSERT_TRUE(wave::writeWave(scratch.file("Theme.WAV"), wave::arpeggioLoop(0.5)));
  ::testing::internal::CaptureStdout();
  // The file exists only as Theme.WAV, so a lookup that ignored case would find it and load music.
  cmdPlayMusic(scratch.file("theme.wav").c_str());
  EXPECT_EQ(::testing::internal::GetCapturedStdout().rfind("PLAYMUSIC:\n", 0), 0u);
  EXPECT_FALSE(musicLoaded());
}

TEST_F(MusicCommands, EndSequenceFreesPlayingMusic) {
  cmdPlayMusic(music.c_str());
  // Tearing down the sound services must free the playing music and clear the audio device.
  destroySoundServices();
  EXPECT_FALSE(musicLoaded());
  EXPECT_EQ(audioDevice, nullptr);
}

}  // namespace
