// The process entry and this program's start-up configuration.
#include "engine/EngineMain.h"

#include "engine/Startup.h"
#include "runtime/RuntimeGlobals.h"

namespace {

constexpr char kWindowTitle[] = "Pairly";

}  // namespace

RuntimeString buildCommandLine(int argc, char** argv) {
  RuntimeString line;
  for (int n = 0; n < argc; ++n) {
    line.append(argv[n]);
    line.append(" ");
  }
  return line;
}

int runEngine(int argc, char** argv, GameMainRoutine gameMain) {
  commandLine = buildCommandLine(argc, argv);
  setArgumentZero(argc > 0 ? argv[0] : nullptr);
  engineMain(nullptr, 0, commandLine.writableBuffer(512), 0, gameMain);
}

void engineMain(void* windowHandle, int reserved, const char* commandLineText, int reserved2,
                GameMainRoutine gameMain) {
  startupConfig.requestedWidth = 320;
  startupConfig.requestedHeight = 240;
  commandLine = commandLineText;
  startupConfig.frameRate = 60;
  startupConfig.displayFlagOption = 0;
  startupConfig.rendererOptionWord = 0;
  startupConfig.debugMode = 0;
  startupConfig.inputOption = 0;

  startRuntime(windowHandle, reserved, commandLineText, reserved2, kWindowTitle);

  currentLine = 0;
  errorLine = 0;
  errorCode = 0;
  if (gameMain != nullptr) gameMain();
  endProgram();
}
