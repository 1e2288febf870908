// pairly-replay: the game under the headless harness, the same as `pairly --headless --replay
// SCRIPT` but strict: it needs --data and --script and refuses any other argument (see
// engine/host/ReplayHarness.h for the options).
#include "engine/host/ReplayHarness.h"
#include "game/Pairly.h"

int main(int argc, char** argv) { return runReplayHarness(argc, argv, kPairlyDescription, gameMain); }
