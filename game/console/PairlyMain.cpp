// pairly on the handheld: the runtime's own display and GPIO device, nothing to choose.
#include "engine/EngineMain.h"
#include "game/Pairly.h"

int main(int argc, char** argv) { return runEngine(argc, argv, gameMain); }
