// The runtime's process-wide values: the start-up configuration, the command line, the window
// title, the error state and the program directory.
//
// Start-up and the end sequence write them; commands only read them (cmdCommandLine,
// cmdGetDisplayFlag's option). Service objects are not here: see registry/Services.h.
#pragma once

#include <cstdint>

#include "runtime/Number.h"
#include "runtime/RuntimeError.h"
#include "runtime/RuntimeString.h"

// The start-up configuration the engine-main hook fills in before start-up reads it.
struct StartupConfig {
  int32_t requestedWidth = 0;
  int32_t requestedHeight = 0;
  int32_t frameRate = 0;
  // Passed through to the renderer's initialisation as its second option word.
  int32_t rendererOptionWord = 0;
  // When not 0 the renderer's displayFlag is set at start-up, otherwise cleared.
  int32_t displayFlagOption = 0;
  // Passed as a true/false flag when the button device is opened.
  int32_t inputOption = 0;
  // When not 0 the end sequence prints the error report.
  int32_t debugMode = 0;
};

extern StartupConfig startupConfig;

// Every process argument, the program name included, each followed by one space.
extern RuntimeString commandLine;
extern RuntimeString windowTitle;
// errorCode, errorLine and currentLine are declared with the error path (runtime/RuntimeError.h).
// The second source position kept by debug builds of a game; 0 in this program.
extern Number currentModule;
// Absolute directory of the running program, without a trailing separator; empty when unknown.
extern RuntimeString programDirectory;
