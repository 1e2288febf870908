// The game's end command and the small console commands: command line, console print and running
// an outside command.
#pragma once

#include "runtime/Number.h"
#include "runtime/RuntimeString.h"

// Ends the program normally (runtime error 0).
[[noreturn]] void cmdEnd();
// A copy of the command line: every argument followed by one space.
RuntimeString cmdCommandLine();
// Writes the text to standard output as it is, without a line break.
void cmdPrintConsole(const RuntimeString& text);
// Runs the command text with the system's command interpreter, in the background when wait is 0.
// exitStatus receives the interpreter's exit status (-1 when it could not be run); the result is
// always 1.
Number cmdRunCommand(const RuntimeString& command, Number wait, Number& exitStatus);
