// soundgen DIR: writes the sound demo's sample and music files (16-bit PCM WAVE) into DIR.
#include <cstdio>
#include <string>

#include "tools/soundgen/DemoSounds.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: soundgen DIR\n");
    return 2;
  }
  if (!writeDemoSounds(argv[1])) {
    std::fprintf(stderr, "soundgen: cannot write the sound files into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
