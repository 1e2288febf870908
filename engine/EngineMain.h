// The process entry of a game built on the runtime, and the game's configuration hook.
//
// A game's executable supplies only its main routine: its own main() is
// `return runEngine(argc, argv, gameMainRoutine);`. runEngine builds the command line and runs
// engineMain, which fixes this program's start-up configuration (320 x 240, 60 frames per second,
// title "Pairly"), starts the runtime, runs the game's routine and then the end sequence.
#pragma once

#include "runtime/RuntimeString.h"

using GameMainRoutine = void (*)();

// The process entry: builds commandLine from the arguments and runs engineMain. Never returns
// to its caller in practice: the end sequence replaces or exits the process.
int runEngine(int argc, char** argv, GameMainRoutine gameMain);

// The configuration hook: fills startupConfig, runs startRuntime, clears the error state, runs
// the game's main routine and then endProgram.
[[noreturn]] void engineMain(void* windowHandle, int reserved, const char* commandLineText, int reserved2,
                             GameMainRoutine gameMain);

// Every argument, argv[0] included, each followed by one space.
RuntimeString buildCommandLine(int argc, char** argv);
