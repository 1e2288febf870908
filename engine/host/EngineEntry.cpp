// The desktop's process entry: the engine's options choose the devices, then start-up runs.
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/EngineMain.h"
#include "engine/host/ReplayHarness.h"

int runEngine(int argc, char** argv, const GameDescription& description, GameMainRoutine gameMain) {
  std::string error;
  const auto options = parseEngineOptions(argc, argv, OptionForm::kWithGameArguments, error);
  if (!options) {
    std::fprintf(stderr,
                 "%s: %s\n"
                 "engine options: [--headless] [--replay SCRIPT] [--seed N] [--max-frames N] "
                 "[--dump-dir D --dump-every K] [--data DIR]\n",
                 argc > 0 ? std::filesystem::path(argv[0]).filename().c_str() : "game", error.c_str());
    return 2;
  }
  return runWithOptions(*options, argc, argv, description, gameMain);
}
