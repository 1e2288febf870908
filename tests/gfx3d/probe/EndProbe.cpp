// A whole program that draws in 3D and ends in the middle of a frame, with GL drawing still
// pending, for the end-sequence tests. The first argument picks how it ends:
//   end    the end command
//   combo  both volume buttons held at the next present (the exit button combination)
//   close  the window is closed (SDL's dummy video driver; the quit event arrives at the next poll)
//   exit   the program calls exit(0) itself (the end sequence then runs from its exit handler)
// With "maps2d" or "maps3d" it instead draws frames in 2D only, or in 2D and 3D, and then says
// whether a system GL library is mapped into the process ("OSMesa mapped: yes/no") and whether the
// last frame holds the 3D points ("3D pixels: yes/no"). The process is
// killed after 20 s, so a hang at exit shows as a signal rather than a stuck test.
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands/gfx2d/PrimitiveCommands.h"
#include "commands/gfx3d/SceneCommands.h"
#include "commands/runtime/FrameCommands.h"
#include "commands/runtime/SystemCommands.h"
#include "device/GpioSource.h"
#include "device/host/SdlGpioSource.h"
#include "engine/EngineMain.h"
#include "gfx2d/host/HeadlessPresenter.h"
#include "gfx2d/host/SdlWindowPresenter.h"

namespace {

const char* scenario = "";

// Holds both volume buttons once told to.
class ComboSource final : public GpioSource {
 public:
  bool open() override { return true; }
  bool read(uint32_t& word) override {
    word = holding ? (kGpioVolumeUp | kGpioVolumeDown) : 0;
    return true;
  }
  bool holding = false;
};

ComboSource comboSource;

void drawScene() {
  cmdFillRect(0, 0, 319, 239, 0x203040);
  cmdBeginScene3D(0.5, 50, 60);
  cmdSetCamera(0, 0, 3, 0, 0, 0);
  for (int i = 0; i < 20; ++i) cmdDrawPoint3D(i * 0.05 - 0.5, 0, 0, 4, 0x00FF00 + i);
}

// Whether /proc/self/maps names OSMesa or LLVM.
bool osMesaMapped() {
  FILE* maps = std::fopen("/proc/self/maps", "r");
  if (maps == nullptr) return false;
  char line[4096];
  bool found = false;
  while (std::fgets(line, sizeof line, maps) != nullptr)
    found |= std::strstr(line, "libOSMesa") != nullptr || std::strstr(line, "libLLVM") != nullptr;
  std::fclose(maps);
  return found;
}

void probeMain() {
  if (std::strncmp(scenario, "maps", 4) == 0) {
    for (int frame = 0; frame < 3; ++frame) {
      if (std::strcmp(scenario, "maps3d") == 0) {
        drawScene();
      } else {
        cmdFillRect(0, 0, 319, 239, 0x203040);
      }
      cmdPresentFrame();
    }
    drawScene();
    bool green = false;
    for (int x = 0; x < 320; ++x) green |= (static_cast<uint32_t>(cmdGetPixel(x, 120)) & 0xFF00) >= 0xC000;
    std::printf("OSMesa mapped: %s\n3D pixels: %s\n", osMesaMapped() ? "yes" : "no", green ? "yes" : "no");
    return;
  }
  for (int frame = 0; frame < 5; ++frame) {
    drawScene();
    cmdPresentFrame();
  }
  drawScene();  // left pending: the program ends before this frame is shown
  cmdPrintConsole("3D drawn\n");
  if (std::strcmp(scenario, "end") == 0) {
    cmdEnd();
  } else if (std::strcmp(scenario, "combo") == 0) {
    comboSource.holding = true;
    cmdPresentFrame();
  } else if (std::strcmp(scenario, "close") == 0) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    cmdPresentFrame();
  } else if (std::strcmp(scenario, "exit") == 0) {
    std::exit(0);
  }
  cmdPrintConsole("still running\n");
}

}  // namespace

int main(int argc, char** argv) {
  alarm(20);
  if (argc > 1) scenario = argv[1];
  static HeadlessPresenter quiet;
  static SdlWindowPresenter window("end probe");
  static SdlGpioSource keyboard;
  if (std::strcmp(scenario, "close") == 0) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setPresenter(&window);
    setGpioSource(&keyboard);
  } else {
    setPresenter(&quiet);
    setGpioSource(&comboSource);
  }
  return runEngineBare(argc, argv, {.title = "Probe"}, probeMain);
}
