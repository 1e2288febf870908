// The sound services in the whole program: start-up opens the mixer and creates the slot table,
// the end sequence frees the music, the samples and the mixer.
#include <gtest/gtest.h>

#include "support/ChildProcess.h"
#include "tests/sound/SoundTestSupport.h"

namespace {

// Runs the probe on the given SDL audio driver; env(1) sets it over whatever this process holds.
ChildResult runProbe(const std::string& driver, const std::vector<std::string>& arguments) {
  std::vector<std::string> command{"SDL_AUDIODRIVER=" + driver, SOUND_PROBE};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return runChild("/usr/bin/env", command);
}

// Standard output from "Init OK" on; before it, start-up's font search reports on its own.
std::string fromInitOk(const std::string& out) {
  const size_t at = out.find("Init OK\n");
  return at == std::string::npos ? out : out.substr(at);
}

TEST(SoundStartup, StartUpCreatesAndTheEndSequenceFreesTheSoundServices) {
  soundtest::ScratchDirectory scratch;
  const std::string sample = scratch.file("beep.wav");
  const std::string music = scratch.file("music.wav");
  ASSERT_TRUE(wave::writeWave(sample, wave::sineTone(880, 0.2)));
  ASSERT_TRUE(wave::writeWave(music, wave::arpeggioLoop(0.5)));

  const ChildResult child = runProbe("dummy", {sample, music});
  EXPECT_EQ(fromInitOk(child.out),
            "Init OK\n"
            "mixer opened 1, slot table 1\n"
            "handle 1280\n"
            "music 1\n"
            "end program\n"
            "after the end sequence: mixer 0, slot table 0, music 0\n");
  EXPECT_EQ(child.status, 0);
}

TEST(SoundStartup, StartUpGoesOnWithoutASoundDevice) {
  const ChildResult child = runProbe("no-such-driver", {"missing.wav", "missing.ogg"});
  // Between these, the file lookup reports the missing sample in its own words.
  EXPECT_EQ(fromInitOk(child.out).rfind("Init OK\nmixer opened 0, slot table 1\n", 0), 0u) << child.out;
  EXPECT_NE(child.out.find("handle -1\nPLAYMUSIC:\n"), std::string::npos) << child.out;
  EXPECT_TRUE(child.out.ends_with("music 0\nend program\nafter the end sequence: mixer 0, slot table 0, music 0\n"))
      << child.out;
  EXPECT_EQ(child.status, 0);
}

}  // namespace
