// pairly-replay: the game under the headless harness, the same as `pairly --headless --replay
// SCRIPT` but strict: it needs --data and --script and refuses any other argument (see
// runtime/host/ReplayHarness.h for the options).
#include "game/Pairly.h"
#include "runtime/host/ReplayHarness.h"

int main(int argc, char** argv) { return runReplayHarness(argc, argv, kPairlyDescription, gameMain); }
