// Shared pieces of the sound tests: a scratch directory, choosing SDL's audio driver, and a fixture
// that brings the sound services up and down around each test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/SoundServices.h"
#include "registry/Services.h"
#include "sound/AudioDevice.h"
#include "sound/SoundSlots.h"
#include "tools/soundgen/WaveWriter.h"

namespace soundtest {

// The start of the names of the running test's scratch directories: "sound-test-", the test's
// suite and name, and a dash.
inline std::string scratchPrefix() {
  std::string owner = "none";
  if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info())
    owner = std::string(test->test_suite_name()) + "." + test->name();
  std::replace(owner.begin(), owner.end(), '/', '_');  // parameterised tests are named Prefix/Suite.Test/0
  return "sound-test-" + owner + "-";
}

// A fresh directory under the system's temporary directory, named for the running test and
// removed with everything in it.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / (scratchPrefix() + "XXXXXX")).string();
    if (mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~ScratchDirectory() { remove(); }
  // Removes the directory now: for a child process that ends with exit(), which runs no
  // destructors of the scope it leaves.
  void remove() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
    path.clear();
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  std::string file(const std::string& name) const { return path + "/" + name; }

  std::string path;
};

// The scratch directories of the running test that exist now, in any process.
inline std::vector<std::string> scratchDirectoriesOfThisTest() {
  const std::string prefix = scratchPrefix();
  std::vector<std::string> found;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path(), ignored))
    if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path().string());
  return found;
}

// SDL reads these when the mixer opens. The disk driver writes the mixed output, raw, to a file;
// its delay (ms between buffers) is kept short so output is produced faster than real time.
inline void useDummyDriver() { setenv("SDL_AUDIODRIVER", "dummy", 1); }
inline void useDiskDriver(const std::string& outputFile) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", outputFile.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "1", 1);
}

// Polls condition every millisecond until it holds or timeoutMs passes; true when it held.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// True when the sox program can be run (it writes the Ogg Vorbis test files).
inline bool soxAvailable() { return std::system("sox --version >/dev/null 2>&1") == 0; }

// Runs sox to synthesise an Ogg Vorbis file; false when sox is missing or fails.
inline bool writeOggTone(const std::string& path, double seconds, int channels) {
  const std::string command = "sox -q -n -r 44100 -c " + std::to_string(channels) + " '" + path + "' synth " +
                              std::to_string(seconds) + " sine 440 vol 0.5 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

// Sound services opened on the dummy driver for each test, and a scratch directory with a
// three-second tone ("long.wav") that keeps a channel busy for the length of any test.
class SoundFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    useDummyDriver();
    createSoundServices();
    ASSERT_NE(audioDevice, nullptr);
    ASSERT_TRUE(audioDevice->opened) << "the dummy audio driver did not open";
    ASSERT_TRUE(wave::writeWave(longSample, wave::sineTone(330, 3.0, 0.1)));
  }
  void TearDown() override { destroySoundServices(); }

  ScratchDirectory scratch;
  const std::string longSample = scratch.file("long.wav");
};

}  // namespace soundtest
