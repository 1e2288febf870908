// pairly_replay_script: prints the replay script of a perfect first game for a seed, so a runner
// outside these tests (the browser test) plays exactly the buttons the end-to-end tests play.
//
//   pairly_replay_script SEED
//
// The script waits for the menu, starts a game, clears all twelve pairs without a mismatch and waits
// in the menu again. Its last line is a comment with the script's frame count.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ReplayScriptBuilder.h"

int main(int argc, char** argv) {
  char* end = nullptr;
  const unsigned long seed = argc == 2 ? std::strtoul(argv[1], &end, 10) : 0;
  if (argc != 2 || end == argv[1] || *end != '\0' || seed > 0xFFFFFFFFul) {
    std::fprintf(stderr, "usage: pairly_replay_script SEED (a whole number up to 4294967295)\n");
    return 2;
  }
  const std::vector<Grid> deals = dealsFor(static_cast<uint32_t>(seed), 1);
  Script script;
  script.startGame();
  script.playPerfect(deals[0]);
  script.idle(kMenuSettle);
  std::printf("%s# frames %d\n", script.text.c_str(), script.frames());
  return 0;
}
