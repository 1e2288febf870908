// The runtime error path as the value layer sees it.
//
// A runtime error ends the program. The value layer (arrays, strings) only raises it; what ending
// means (the end sequence with its output lines) is installed by start-up, which the value layer
// must not include. Without an installed handler the error ends the process directly. Either way
// a process that exits after a runtime error exits with the error's code as its status.
#pragma once

#include "runtime/Number.h"

// Runtime error codes.
enum RuntimeErrorCode : int {
  kNormalEnd = 0,        // the end command, the game returning, the exit button combination
  kChannelIoError = 3,   // a file channel read or write failed, or the channel is not open
  kAllocationError = 7,  // storage could not be obtained, or a channel number is out of range
  kNotDimensioned = 8,   // an array is used before it has been dimensioned
  kIndexOutOfRange = 9,  // an array index is negative or outside a dimension
};

// The error state: the code of the last runtime error, and the source positions that debug builds
// keep (they stay 0 in this program).
extern Number errorCode;
extern Number errorLine;
extern Number currentLine;

// Records code as the last error (errorLine takes currentLine) and lets the program go on; used
// where a misuse is noted but not fatal.
void recordRuntimeError(int code);

using RuntimeErrorHandler = void (*)(int code);

// Installs the routine that raiseRuntimeError calls; it must not return. Null restores the default.
void setRuntimeErrorHandler(RuntimeErrorHandler handler);

// Ends the program with the given code through the installed handler. Never returns.
[[noreturn]] void raiseRuntimeError(int code);

// A short English description of a runtime error code, for diagnostics.
const char* describeRuntimeError(int code);

// The exit status of a process that a runtime error ends: the code itself (3, 7, 8, 9), so that
// scripts can tell which; 0 only for a normal end; 1 for a code outside 1 ... 255, which none is.
int runtimeErrorExitStatus(int code);
