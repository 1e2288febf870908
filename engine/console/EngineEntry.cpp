// The handheld's process entry: the console's own display and buttons, nothing to choose.
#include "engine/EngineMain.h"

int runEngine(int argc, char** argv, const GameDescription& description, GameMainRoutine gameMain) {
  return runEngineBare(argc, argv, description, gameMain);
}
