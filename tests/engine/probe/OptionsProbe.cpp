// A tiny game started the way a desktop game is, through runEngine and its engine options, for the
// tests of those options, of --help, and of how the desktop program ends. PROBE_SCENARIO in the
// environment picks what its main routine does:
//   (unset)  presents frames until the frame limit (--max-frames) or the script ends the program
//   end      presents one frame, then ends through the end command
//   error9   presents one frame, then reads an array element outside its extent
//   echo     prints "game ran: " and the command line it was given, then ends
// PROBE_ENTRY=harness starts it through the replay harness instead of runEngine, and
// PROBE_GAME_OPTIONS=1 gives it options of its own.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands/runtime/FrameCommands.h"
#include "commands/runtime/SystemCommands.h"
#include "engine/EngineMain.h"
#include "engine/host/ReplayHarness.h"
#include "runtime/RuntimeArray.h"
#include "runtime/RuntimeGlobals.h"

namespace {

void probeMain() {
  const char* chosen = std::getenv("PROBE_SCENARIO");
  const char* scenario = chosen != nullptr ? chosen : "";
  if (std::strcmp(scenario, "echo") == 0) {
    std::printf("game ran: %s\n", commandLine.cStr());
    std::fflush(stdout);
    cmdEnd();
  }
  cmdPresentFrame();
  if (std::strcmp(scenario, "end") == 0) {
    cmdEnd();
  } else if (std::strcmp(scenario, "error9") == 0) {
    NumberArray cards;
    cards.dimension(3);
    cards.element(5) = 1;
  }
  for (;;) cmdPresentFrame();
}

}  // namespace

int main(int argc, char** argv) {
  GameDescription description{.title = "Probe"};
  const char* own = std::getenv("PROBE_GAME_OPTIONS");
  if (own != nullptr && std::strcmp(own, "1") == 0)
    description.gameOptions = "  --level N             start on level N";
  const char* entry = std::getenv("PROBE_ENTRY");
  if (entry != nullptr && std::strcmp(entry, "harness") == 0)
    return runReplayHarness(argc, argv, description, probeMain);
  return runEngine(argc, argv, description, probeMain);
}
