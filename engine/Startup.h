// Start-up and the end sequence of the runtime.
//
// startRuntime creates the process-wide services in their fixed order and installs the runtime
// error path; endProgram tears them down again, writes "end program" and hands the console back to
// its menu program. When none can be started (the desktop) the process exits: with status 0 after
// a normal end, with the error's code (3, 7, 8 or 9) after a runtime error, so that a script can
// tell the two apart. The process entry and the game's configuration hook are in
// engine/EngineMain.h. Only these two files create and destroy the services.
#pragma once

#include <cstdint>

#include "runtime/RuntimeString.h"

// The start-up sequence: services in their fixed order, the random seed, the program directory,
// the first frame and "Init OK" on standard output. Reads startupConfig.
void startRuntime(void* windowHandle, int reserved, const char* commandLineText, int reserved2, const char* title);

// The end sequence: "end program", the services torn down, then the console's menu program, or
// exit with the status the end calls for (0 unless a runtime error or endProgramWithStatus chose
// another). Runs at most once per process; never returns.
[[noreturn]] void endProgram();

// The end sequence for an end that is not the game's own choice (start-up cannot go on, a frame
// dump cannot be written): it finishes with exit status `status` rather than 0 when no menu
// program starts. The caller has said why on standard error.
[[noreturn]] void endProgramWithStatus(int status);

// Ends start-up that cannot go on (the display cannot be started): a line on standard error,
// then the end sequence, finishing with exit status 1 rather than 0 when no menu program starts.
[[noreturn]] void endStartupEarly(const char* reason);

// Makes start-up seed the random generator with value instead of a fresh seed (the headless
// harness, tests). Call before startRuntime.
void setRandomSeedOverride(uint32_t value);

// The program directory derived from a resolved program path: cut at the last '/' or '\\' at
// position 1 or later; a path whose only separator is its first character stays whole.
RuntimeString programDirectoryFromPath(const char* resolvedPath);

// Remembers the process's argv[0], the last resort for finding the program file. runEngine calls
// it before start-up.
void setArgumentZero(const char* argumentZero);

// Makes start-up and the end sequence take directory (made absolute) as the program directory
// instead of the executable's own (the headless harness, whose data directory is an option). The
// pack file is still looked for at the end of the executable. Call before startRuntime.
void setProgramDirectoryOverride(const char* directory);

// The program directory of this process: the directory of the executable file (see
// runtime/ProgramFile.h) cut as above, or the override; empty when neither is known.
RuntimeString findProgramDirectory();
