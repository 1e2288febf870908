// The desktop's process entry: the engine's options choose the devices, then start-up runs.
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/EngineMain.h"
#include "engine/host/ReplayHarness.h"

int runEngine(int argc, char** argv, const GameDescription& description, GameMainRoutine gameMain) {
  std::string error;
  // Declared game options make every unknown argument the game's; without them only unknown "--"
  // options are refused.
  const OptionForm form =
      description.gameOptions != nullptr ? OptionForm::kWithGameArguments : OptionForm::kWithGameOperands;
  const auto options = parseEngineOptions(argc, argv, form, error);
  // Messages name the program by argv[0]'s last path part: "/opt/games/bounce" gives "bounce", and
  // a missing or empty argv[0] gives "game".
  const std::string name = argc > 0 && argv[0] != nullptr && argv[0][0] != '\0'
                               ? std::filesystem::path(argv[0]).filename().string()
                               : "game";
  // A mistake prints its reason and the usage on standard error and ends with status 2.
  if (!options) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
    printEngineUsage(stderr, name, form, description);
    return 2;
  }
  if (options->help) {
    printEngineUsage(stdout, name, form, description);
    return 0;
  }
  // Only this path starts the game.
  return runWithOptions(*options, argc, argv, description, gameMain);
}
