// sound-demo [DIR]: plays generated samples and a music loop from the keyboard of a terminal.
//
// Without DIR the demo writes its sound files into a fresh temporary directory first (the files of
// tools/soundgen). Keys are read one at a time from standard input (raw mode on a terminal; piped
// input works too, so the demo can be scripted):
//   1-4  play a sample at the current pan and volume      m  music on (loops)    s  music off
//   ,/.  pan left / right                                 x  stop all samples    p  what still plays
//   -/+  volume down / up                                 w  wait half a second  q  quit
// Set SDL_AUDIODRIVER=disk (and SDL_DISKAUDIOFILE) to write the mixed output to a file instead.
// --help (or -h) prints the usage and ends (status 0); any other option, or more than one DIR,
// prints it on standard error and ends with status 2.
#include <SDL.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/sound/SoundCommands.h"
#include "engine/SoundServices.h"
#include "examples/common/RawTerminal.h"
#include "registry/Services.h"
#include "sound/AudioDevice.h"
#include "tools/soundgen/DemoSounds.h"

namespace {

std::string makeSoundDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "sound-demo-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return "";
  return writeDemoSounds(pattern) ? pattern : "";
}

void printUsage(FILE* to) {
  std::fprintf(to,
               "usage: sound-demo [DIR]\n"
               "Plays the samples and the music loop of DIR (without it: generated ones) from the keys of\n"
               "the terminal: 1-4 a sample, ,/. pan, -/+ volume, m music, s stop music, x stop samples,\n"
               "p what plays, w wait, q quit.\n");
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      printUsage(stdout);
      return 0;
    }
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
    printUsage(stderr);
    return 2;
  }
  const bool ownDirectory = argc < 2;
  const std::string directory = ownDirectory ? makeSoundDirectory() : argv[1];
  if (directory.empty()) {
    std::fprintf(stderr, "sound-demo: cannot write the demo's sound files\n");
    return 1;
  }

  createSoundServices();
  if (!audioDevice->opened) std::printf("No sound device: %s (everything below stays silent)\n", SDL_GetError());
  const MixerSpec spec = audioDevice->grantedSpec();
  std::printf("Mixer: %d Hz, format 0x%04x, %d channels, %d-frame buffers (%.1f ms)\n", spec.frequency, spec.format,
              spec.channels, AudioDevice::kBufferFrames,
              spec.frequency > 0 ? 1000.0 * AudioDevice::kBufferFrames / spec.frequency : 0.0);

  const int sampleCount = static_cast<int>(std::size(kDemoSampleFiles));
  for (int slot = 0; slot < sampleCount; ++slot)
    cmdLoadSound((directory + "/" + kDemoSampleFiles[slot]).c_str(), slot, 0);
  std::printf("Keys: 1-%d samples, ,/. pan, -/+ volume, m music, s stop music, x stop samples, p playing, q quit\n",
              sampleCount);

  Number pan = 0;
  Number volume = 1;
  std::vector<Number> handles;
  {
    RawTerminal terminal;
    for (int key = std::getchar(); key != EOF && key != 'q'; key = std::getchar()) {
      if (key >= '1' && key < '1' + sampleCount) {
        const Number handle = cmdPlaySound(key - '1', pan, volume);
        std::printf("sample %c: handle %g\n", key, handle);
        if (handle >= 0) handles.push_back(handle);
      } else if (key == ',' || key == '.') {
        pan = std::clamp(pan + (key == ',' ? -0.5 : 0.5), -1.0, 1.0);
        std::printf("pan %+.1f\n", pan);
      } else if (key == '-' || key == '+') {
        volume = std::clamp(volume + (key == '-' ? -0.25 : 0.25), 0.0, 1.0);
        std::printf("volume %.2f\n", volume);
      } else if (key == 'm') {
        cmdPlayMusic((directory + "/" + kDemoMusicFile).c_str());
        std::printf("music on\n");
      } else if (key == 's') {
        cmdStopMusic();
        std::printf("music off\n");
      } else if (key == 'x') {
        cmdStopSounds();
        std::printf("samples stopped\n");
      } else if (key == 'p') {
        std::erase_if(handles, [](Number handle) { return cmdSoundPlaying(handle) == 0; });
        std::printf("%zu sample(s) playing\n", handles.size());
      } else if (key == 'w') {
        SDL_Delay(500);
      }
      std::fflush(stdout);
    }
  }

  destroySoundServices();
  if (ownDirectory) {
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  }
  return 0;
}
