// The start-up every platform shares: the game's description becomes the start-up configuration.
#include "engine/EngineMain.h"

#include "engine/Startup.h"
#include "runtime/RuntimeGlobals.h"

// The result always ends in a space, and argc 0 gives an empty string; for example, {"game",
// "--level", "3"} gives "game --level 3 ".
RuntimeString buildCommandLine(int argc, char** argv) {
  RuntimeString line;
  for (int n = 0; n < argc; ++n) {
    line.append(argv[n]);
    line.append(" ");
  }
  return line;
}

int runEngineBare(int argc, char** argv, const GameDescription& description, GameMainRoutine gameMain) {
  commandLine = buildCommandLine(argc, argv);
  setArgumentZero(argc > 0 ? argv[0] : nullptr);
  // engineMain is declared never to return, so nothing after this call runs; there is no window
  // handle and both reserved words are 0.
  engineMain(nullptr, 0, commandLine.writableBuffer(512), 0, description, gameMain);
}

void engineMain(void* windowHandle, int reserved, const char* commandLineText, int reserved2,
                const GameDescription& description, GameMainRoutine gameMain) {
  startupConfig.requestedWidth = description.width;
  startupConfig.requestedHeight = description.height;
  commandLine = commandLineText;
  startupConfig.frameRate = description.frameRate;
  startupConfig.displayFlagOption = description.displayFlagOption;
  startupConfig.rendererOptionWord = description.rendererOptionWord;
  startupConfig.debugMode = description.debugMode;
  startupConfig.inputOption = description.inputOption;

  // A null title reaches startRuntime as an empty string.
  startRuntime(windowHandle, reserved, commandLineText, reserved2,
               description.title != nullptr ? description.title : "");

  // The line counters and error code start from zero, so the end sequence's debug report covers
  // only the game's run.
  currentLine = 0;
  errorLine = 0;
  errorCode = 0;
  // A null main routine goes straight to the end sequence.
  if (gameMain != nullptr) gameMain();
  endProgram();
}
