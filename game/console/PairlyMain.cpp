// pairly on the handheld: the runtime's own display and GPIO device, nothing to choose.
#include "game/Pairly.h"
#include "runtime/EngineMain.h"

int main(int argc, char** argv) { return runEngine(argc, argv, gameMain); }
