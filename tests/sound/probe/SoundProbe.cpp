// A tiny game for the sound tests of whole programs: its main routine reports the sound services
// start-up made, plays the sample and music files named by its arguments (the music for a given
// number of milliseconds, none by default) and returns, so that the end sequence runs. A handler
// registered before start-up reports what the end sequence left behind.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "commands/sound/SoundCommands.h"
#include "engine/EngineMain.h"
#include "registry/Services.h"
#include "sound/AudioDevice.h"
#include "sound/Music.h"
#include "sound/SoundSlots.h"

namespace {

const char* sampleFile = "";
const char* musicFile = "";
int playMilliseconds = 0;

void probeMain() {
  std::printf("mixer opened %d, slot table %d\n", audioDevice != nullptr && audioDevice->opened ? 1 : 0,
              soundSlots != nullptr ? 1 : 0);
  cmdLoadSound(sampleFile, 5, 0);
  std::printf("handle %g\n", cmdPlaySound(5, -1, 1));
  cmdPlayMusic(musicFile);
  std::printf("music %d\n", musicLoaded() ? 1 : 0);
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::milliseconds(playMilliseconds));
}

void reportAfterEnd() {
  std::printf("after the end sequence: mixer %d, slot table %d, music %d\n", audioDevice != nullptr ? 1 : 0,
              soundSlots != nullptr ? 1 : 0, musicLoaded() ? 1 : 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) return 2;
  sampleFile = argv[1];
  musicFile = argv[2];
  if (argc == 4) playMilliseconds = std::atoi(argv[3]);
  std::atexit(reportAfterEnd);  // runs after the runtime's own exit handler
  return runEngineBare(argc, argv, {.title = "Probe"}, probeMain);
}
