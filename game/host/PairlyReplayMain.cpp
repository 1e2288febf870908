// pairly-replay: the game under the headless harness (see ReplayHarness.h for the options).
#include <cstdio>
#include <string>

#include "game/Pairly.h"
#include "game/host/ReplayHarness.h"

int main(int argc, char** argv) {
  std::string error;
  const auto options = parseReplayOptions(argc, argv, error);
  if (!options) {
    std::fprintf(stderr,
                 "pairly-replay: %s\n"
                 "usage: pairly-replay --data DIR --script FILE [--seed N] [--max-frames N] "
                 "[--dump-dir D --dump-every K]\n",
                 error.c_str());
    return 2;
  }
  return runReplay(*options, argc, argv, gameMain);
}
