// A tiny game for the start-up and end-sequence tests: the first argument picks what its main
// routine does, so a test can run the whole process and look at its output and exit status.
// PROBE_SEED in the environment fixes the random seed. Started under an argument zero beginning
// with "gp2xmenu" it stands in for the console's menu program and only names itself.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands/gfx2d/FontCommands.h"
#include "commands/runtime/NumberCommands.h"
#include "commands/runtime/SystemCommands.h"
#include "engine/EngineMain.h"
#include "engine/Startup.h"
#include "runtime/RuntimeArray.h"
#include "runtime/RuntimeGlobals.h"

namespace {

const char* scenario = "";

void probeMain() {
  if (std::strcmp(scenario, "return") == 0) {
    cmdPrintConsole("game ran\n");
  } else if (std::strcmp(scenario, "end") == 0) {
    cmdEnd();
  } else if (std::strcmp(scenario, "error9") == 0) {
    NumberArray cards;
    cards.dimension(3);
    cards.element(5) = 1;
  } else if (std::strcmp(scenario, "error8") == 0) {
    StringArray names;
    names.element(0) = "x";
  } else if (std::strcmp(scenario, "debug") == 0) {
    startupConfig.debugMode = 1;
    currentLine = 12;
    StringArray names;
    names.element(0) = "x";
  } else if (std::strcmp(scenario, "early") == 0) {
    endStartupEarly("the display could not be opened");
  } else if (std::strcmp(scenario, "exit") == 0) {
    std::exit(3);
  } else if (std::strcmp(scenario, "commandline") == 0) {
    std::printf("[%s]\n", cmdCommandLine().cStr());
  } else if (std::strcmp(scenario, "random") == 0) {
    for (int n = 0; n < 4; ++n) std::printf("%.0f\n", cmdRandom(4294967295.0));
  } else if (std::strcmp(scenario, "font") == 0) {
    // The cell size of the start-up font: the built-in font's 8 x 8 unless smalfont.bmp was found.
    Number width = 0, height = 0;
    cmdGetFontSize(width, height);
    std::printf("font %.0fx%.0f\n", width, height);
  } else if (std::strcmp(scenario, "directory") == 0) {
    char cwd[4096];
    std::printf("directory [%s]\ncwd [%s]\n", programDirectory.cStr(), getcwd(cwd, sizeof cwd) ? cwd : "?");
  }
  cmdPrintConsole("main routine returned\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (std::strncmp(argv[0], "gp2xmenu", 8) == 0) {
    std::printf("menu %s %d\n", argv[0], argc - 1);
    return 5;
  }
  if (argc > 1) scenario = argv[1];
  if (const char* seed = std::getenv("PROBE_SEED"))
    setRandomSeedOverride(static_cast<uint32_t>(std::strtoul(seed, nullptr, 10)));
  return runEngineBare(argc, argv, {.title = "Probe"}, probeMain);
}
