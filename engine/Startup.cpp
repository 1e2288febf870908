// Start-up, the runtime error handler and the end sequence.
//
// Every service has one creation step in startRuntime and one destruction step in endProgram, at
// its place in the fixed order. A service that is not part of the build yet has a one-line note
// at its place naming the step; adding the service means replacing that line.
#include "engine/Startup.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "commands/gfx2d/FontCommands.h"
#include "commands/gfx2d/RendererCommands.h"
#include "commands/runtime/FrameCommands.h"
#include "device/InputDevice.h"
#include "engine/ProgramFile.h"
#include "engine/SoundServices.h"
#include "files/FileResolver.h"
#include "gfx2d/OpenGLRainbows.h"
#include "gfx3d/GlTarget.h"
#include "gfx3d/Rainbows3D.h"
#include "gfx3d/RendererAccess.h"
#include "net/NetService.h"
#include "registry/Services.h"
#include "runtime/IsaacGenerator.h"
#include "runtime/RuntimeError.h"
#include "runtime/RuntimeGlobals.h"

namespace {

std::optional<uint32_t> randomSeedOverride;
std::string argumentZero;
std::optional<std::string> programDirectoryOverride;
bool endSequenceStarted = false;
int finalExitStatus = 0;

// The end sequence proper. From an exit handler the process is already exiting, so the last
// step (the exit) is left to that exit, with the status it was given.
void runEndSequence(bool fromExitHandler);

void endProgramAtExit() { runEndSequence(true); }

// Installed as the runtime error handler (raiseRuntimeError has recorded the error): ends the
// program, with the error's code as the exit status where the process exits.
[[noreturn]] void handleRuntimeError(int code) {
  if (code == kNormalEnd) endProgram();
  // Nothing shows an error on screen; the desktop at least names it on standard error.
  std::fprintf(stderr, "runtime error %d: %s\n", code, describeRuntimeError(code));
  endProgramWithStatus(runtimeErrorExitStatus(code));
}

void changeToProgramDirectory() {
  programDirectory = findProgramDirectory();
  // An empty or unusable directory leaves the directory the program was started from.
  [[maybe_unused]] const int changed = chdir(programDirectory.cStr());
}

void seedRandomGenerator() {
  // The reading of the runtime clock would give (nearly) the same seed on every start; a seed
  // that differs from run to run comes from the system instead, unless one has been fixed.
  randomGenerator().seed(randomSeedOverride.value_or(freshRandomSeed()));
}

// Replaces the process with the console's menu program; returns only when none could be started.
void startMenuProgram() {
  struct Attempt {
    const char* program;
    const char* argumentZero;
  };
  static const Attempt kAttempts[] = {
      {"gp2xmenu.pge", "gp2xmenu.gpe"},
      {"gp2xmenu.pgu", "gp2xmenu.gpu"},
      {"gp2xmenu", "gp2xmenu"},
  };
  std::fflush(nullptr);  // a replaced process loses whatever is still buffered
  for (const Attempt& attempt : kAttempts) {
    char* const arguments[] = {const_cast<char*>(attempt.argumentZero), nullptr};
    execv(attempt.program, arguments);
  }
  if (chdir("/usr/gp2x") == 0) {
    char* const arguments[] = {const_cast<char*>("gp2xmenu"), nullptr};
    execv("gp2xmenu", arguments);
  }
}

void runEndSequence(bool fromExitHandler) {
  if (endSequenceStarted) return;
  endSequenceStarted = true;

  std::puts("end program");
  std::fflush(stdout);

  freeMusic();

  if (startupConfig.debugMode != 0) {
    std::puts("-End On Line");
    std::printf("%.2g\n", errorCode);
    std::printf("%.2g\n", errorLine - 1);
    std::printf("%.2g\n", currentLine);
    std::printf("%.2g\n", currentModule);
  }

  // 3D: GL goes down here, while the rasterizer's threads still run. From an exit handler they
  // may be gone already, so the context is only forgotten, before the renderer's texture release
  // could reach GL.
  if (fromExitHandler) abandonGlContext();
  attachRenderer(nullptr);
  delete renderer;
  renderer = nullptr;
  destroyGlContext();
  if (inputDevice != nullptr) {
    inputDevice->closeGpio();
    delete inputDevice;
    inputDevice = nullptr;
  }
  destroySoundSlots();
  destroyAudioDevice();
  if (netService != nullptr) {
    netService->shutdown();  // stops and joins the worker before anything is freed
    delete netService;
    netService = nullptr;
  }

  setDataFileResolver(nullptr);
  for (FileResolver*& resolver : fileResolvers) {
    if (resolver == nullptr) continue;
    resolver->deletePendingTempFile();
    delete resolver;
    resolver = nullptr;
  }

  changeToProgramDirectory();
  startMenuProgram();
  if (!fromExitHandler) std::exit(finalExitStatus);
}

}  // namespace

void setRandomSeedOverride(uint32_t value) { randomSeedOverride = value; }

RuntimeString programDirectoryFromPath(const char* resolvedPath) {
  RuntimeString directory(resolvedPath);
  for (int32_t position = directory.size() - 1; position >= 1; --position) {
    const char c = directory.cStr()[position];
    if (c == '/' || c == '\\') {
      directory.truncateAt(position);
      break;
    }
  }
  return directory;
}

void setArgumentZero(const char* value) { argumentZero = value != nullptr ? value : ""; }

void setProgramDirectoryOverride(const char* directory) {
  char* resolved = realpath(directory, nullptr);
  programDirectoryOverride = resolved != nullptr ? resolved : directory;
  std::free(resolved);
}

RuntimeString findProgramDirectory() {
  if (programDirectoryOverride) return RuntimeString(programDirectoryOverride->c_str());
  const RuntimeString file = findProgramFile(argumentZero.c_str());
  return file.empty() ? RuntimeString() : programDirectoryFromPath(file.cStr());
}

void startRuntime(void* windowHandle, int reserved, const char* commandLineText, int reserved2, const char* title) {
  (void)windowHandle, (void)reserved, (void)commandLineText, (void)reserved2;
  std::atexit(endProgramAtExit);
  setRuntimeErrorHandler(handleRuntimeError);

  renderer = new OpenGLRainbows();
  if (!renderer->initDisplay(windowHandle, startupConfig.requestedWidth, startupConfig.requestedHeight, 0,
                             startupConfig.frameRate, startupConfig.rendererOptionWord))
    endStartupEarly("the display could not be started");
  attachRenderer(renderer);
  windowTitle = title;
  inputDevice = new InputDevice(gpioSource());
  createAudioDevice();
  createSoundSlots();
  netService = new NetService;
  // 3D: create Rainbows3D bound to the renderer.
  rainbows3D = new Rainbows3D();
  rainbows3D->debugMode = startupConfig.debugMode != 0;
  seedRandomGenerator();
  renderer->displayFlag = startupConfig.displayFlagOption != 0 ? 1 : 0;
  inputDevice->openGpio();
  cmdSetFont(0);
  changeToProgramDirectory();
  // A pack appended to the program file itself supplies the data files missing on disk.
  const RuntimeString programFile = findProgramFile(argumentZero.c_str());
  for (FileResolver*& resolver : fileResolvers) {
    resolver = new FileResolver;
    resolver->setPackPath(programFile.cStr());
  }
  setDataFileResolver(fileResolvers[1]);  // every lookup goes through the second context
  removeStalePackExtractions();           // left behind by runs that were killed
  cmdClearBackground();
  resetFrameClocks();
  renderer->presentFrame();
  renderer->setViewport(0, 0, 0, 0);
  Number screenWidth = 0, screenHeight = 0;
  cmdGetScreenSize(screenWidth, screenHeight);
  cmdLoadFont(0, RuntimeString(""));
  cmdLoadFont(0, RuntimeString("smalfont.bmp"));
  Number charWidth = 0, charHeight = 0;
  cmdGetFontSize(charWidth, charHeight);
  const RuntimeString loading("Loading...");
  cmdPrintText(loading, (screenWidth - loading.size() * charWidth) * 0.5, (screenHeight - charHeight) * 0.5);
  cmdPresentFrame();
  resetFrameClocks();
  // exit() destroys static objects and runs exit handlers in the reverse order of their
  // registration, so statics first used during start-up (the button source, presenters) would be
  // gone before the handler of step 1 runs. Registered again here, the end sequence runs while
  // they still exist; the run-once guard makes the earlier registration return at once.
  std::atexit(endProgramAtExit);
  std::puts("Init OK");
}

void endProgram() {
  runEndSequence(false);
  // Entered again while the end sequence runs (a runtime error in one of its steps): leave now.
  std::fflush(nullptr);
  std::_Exit(finalExitStatus);
}

void endProgramWithStatus(int status) {
  // The first reason to end decides the status; an error raised by the end sequence itself (which
  // then leaves at once) does not replace it.
  if (!endSequenceStarted) finalExitStatus = status;
  endProgram();
}

void endStartupEarly(const char* reason) {
  std::fprintf(stderr, "start-up failed: %s\n", reason);
  endProgramWithStatus(1);
}
