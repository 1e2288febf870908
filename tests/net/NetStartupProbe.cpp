// A whole program on the runtime that joins a message service, for the end-sequence test:
//   net_startup_probe PORT return   joins 127.0.0.1:PORT, creates a player, returns from its main
//   net_startup_probe PORT error    the same, then fails with a runtime error while the worker runs
#include <cstdio>
#include <cstring>

#include "commands/net/NetCommands.h"
#include "engine/EngineMain.h"
#include "runtime/RuntimeError.h"

namespace {

const char* port = "";
const char* scenario = "";

void probeMain() {
  std::printf("joined %.0f\n", cmdNetJoin("127.0.0.1", port));
  std::printf("player %s\n", cmdNetCreatePlayer("probe").cStr());
  std::fflush(stdout);
  if (std::strcmp(scenario, "error") == 0) raiseRuntimeError(kIndexOutOfRange);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  port = argv[1];
  scenario = argv[2];
  return runEngineBare(argc, argv, {.title = "Probe"}, probeMain);
}
