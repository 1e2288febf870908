// A tiny game started through the desktop's entries, for the option tests: PROBE_ENTRY=harness
// starts it through the replay harness, PROBE_GAME_OPTIONS=1 gives it options of its own. Its
// main routine prints the command line it was given and ends.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands/runtime/SystemCommands.h"
#include "engine/EngineMain.h"
#include "engine/host/ReplayHarness.h"
#include "runtime/RuntimeGlobals.h"

namespace {

void probeMain() {
  std::printf("game ran: %s\n", commandLine.cStr());
  std::fflush(stdout);
  cmdEnd();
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
