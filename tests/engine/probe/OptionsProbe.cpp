// A tiny game started the way a desktop game is, through runEngine and its engine options, for the
// tests of those options and of how the desktop program ends. PROBE_SCENARIO in the environment
// picks what its main routine does:
//   (unset)  presents frames until the frame limit (--max-frames) or the script ends the program
//   end      presents one frame, then ends through the end command
//   error9   presents one frame, then reads an array element outside its extent
#include <cstdlib>
#include <cstring>

#include "engine/EngineMain.h"
#include "commands/runtime/FrameCommands.h"
#include "runtime/RuntimeArray.h"
#include "commands/runtime/SystemCommands.h"

namespace {

void probeMain() {
  const char* chosen = std::getenv("PROBE_SCENARIO");
  const char* scenario = chosen != nullptr ? chosen : "";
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

int main(int argc, char** argv) { return runEngine(argc, argv, {.title = "Options probe"}, probeMain); }
