// A tour of the 2D layer on the whole runtime: sprites made from primitives and grabbed, keyed
// and plain placement, stretching, rotation, blending, the built-in font, and a fade to a picture.
//
//   gfx2d-demo [--headless] [--seconds N] [--shot FILE]
//
// In a window: Escape or Tab (the SELECT button) or closing the window ends it, F11 toggles full
// screen, F12 saves a screenshot. --shot saves the last frame as a 24-bit BMP before the demo ends.
// --headless and the other engine options are the engine's (see docs/harness.md).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "commands/device/InputCommands.h"
#include "commands/gfx2d/FontCommands.h"
#include "commands/gfx2d/PrimitiveCommands.h"
#include "commands/gfx2d/RendererCommands.h"
#include "commands/gfx2d/SpriteCommands.h"
#include "commands/runtime/FrameCommands.h"
#include "engine/EngineMain.h"

namespace {

double seconds = 4.0;
std::string shotPath;
std::string scenePath;

constexpr int kCard = 1;
constexpr int kBall = 2;
constexpr int kStar = 3;
constexpr double kKey = 0x8000FF;

double rgb(int r, int g, int b) { return r + 256.0 * g + 65536.0 * b; }

// The SELECT button (key code 15: Tab or Escape on the keyboard) ends the tour.
bool keepRunning() { return cmdKeyDown(15) == 0; }

// A 44 x 44 card face, a keyed ball and a keyed star, drawn with primitives and grabbed.
void makeSprites() {
  cmdFillRect(0, 0, 43, 43, rgb(250, 245, 230));
  cmdFillRect(3, 3, 40, 40, rgb(40, 90, 200));
  for (int i = 0; i < 38; i += 4) cmdDrawLine(3 + i, 3, 40, 40 - i, rgb(120, 170, 255));
  cmdPrintText("A", 18, 18);
  cmdGrabSprite(kCard, 0, 0, 44, 44);

  cmdFillRect(50, 0, 81, 31, kKey);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const double dx = x - 15.5, dy = y - 15.5, d = std::sqrt(dx * dx + dy * dy);
      if (d < 15) {
        const int shade = static_cast<int>(255 - d * 10);
        cmdSetPixel(50 + x, y, rgb(shade, shade / 3, 40));
      }
    }
  cmdGrabSprite(kBall, 50, 0, 32, 32);

  cmdFillRect(90, 0, 121, 31, kKey);
  for (int k = 0; k < 5; ++k) {
    const double a1 = k * 2 * M_PI / 5 - M_PI / 2, a2 = (k + 2) * 2 * M_PI / 5 - M_PI / 2;
    for (int t = -1; t <= 1; ++t)
      cmdDrawLine(106 + 14 * std::cos(a1) + t, 16 + 14 * std::sin(a1), 106 + 14 * std::cos(a2) + t,
                  16 + 14 * std::sin(a2), rgb(255, 220, 40));
  }
  cmdGrabSprite(kStar, 90, 0, 32, 32);
  cmdClearBackground();
}

void drawScene(double t) {
  for (int y = 0; y < 240; y += 4) cmdFillRect(0, y, 319, y + 3, rgb(10, 20 + y / 4, 60 + y / 3));
  cmdPrintText("2D layer tour", 8, 6);

  cmdDrawSprite(kCard, 10, 24);                          // plain
  cmdDrawSpriteStretched(kCard, 60, 24, 88, 88);         // stretched
  cmdDrawSpriteZoomed(kCard, 170, 46, 0.5, 0.5);         // zoomed about its centre
  cmdDrawSpriteRotated(kCard, 230, 40, t * 60);          // rotated
  cmdDrawSpriteRotoZoom(kStar, 270, 150, -t * 90, 1.5);  // rotated and zoomed, keyed

  for (int i = 0; i < 5; ++i) cmdDrawSprite(kBall, 10 + i * 26, 120 + 10 * std::sin(t * 3 + i));
  cmdSetBlendMode(-0.5);  // mixed half and half over the stretched card
  cmdDrawSprite(kBall, 110, 80);
  cmdSetBlendMode(0.8);  // added
  cmdDrawSprite(kBall, 130, 110);
  cmdFillRect(150, 60, 200, 90, rgb(255, 0, 0));
  cmdSetBlendMode(0);

  for (int i = 0; i < 12; ++i) cmdDrawLine(10, 236, 10 + i * 14, 170 + i * 2, rgb(255, 255 - i * 20, i * 20));
  cmdFillRect(190, 180, 230, 220, rgb(30, 200, 90));
  for (int i = 0; i < 40; ++i) cmdSetPixel(240 + i, 200 + 8 * std::sin(i * 0.4 + t * 4), rgb(255, 255, 255));

  const double collide = cmdSpritesCollide(kBall, 110, 80, kBall, 130, 110);
  cmdPrintText(collide != 0 ? "balls touch" : "balls apart", 190, 226);
  cmdPrintNumber(cmdGetPixel(200, 200), 200, 160);
}

void demoMain() {
  cmdSetExitCombo(0);
  cmdLimitFrameRate(50);
  makeSprites();
  drawScene(0);
  // The scene becomes a picture, and the picture fades in from black.
  cmdSaveScreen(scenePath.c_str());
  cmdFadeToImage(scenePath.c_str());
  cmdClearBackground();

  const double start = cmdMillis();
  int frame = 0;
  while (keepRunning() && cmdMillis() - start < seconds * 1000) {
    drawScene((cmdMillis() - start) / 1000.0);
    cmdPrintText("frame", 8, 16);
    cmdPrintNumber(++frame, 56, 16);
    if (!shotPath.empty() && cmdMillis() - start + 25 >= seconds * 1000) cmdSaveScreen(shotPath.c_str());
    cmdPresentFrame();
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) seconds = std::atof(argv[++i]);
    // Start-up changes to the program's folder: name the shot from where we were started.
    if (std::strcmp(argv[i], "--shot") == 0 && i + 1 < argc) shotPath = std::filesystem::absolute(argv[++i]).string();
  }
  // The fade's picture goes through a folder of this run's own. The engine ends the process when
  // the game ends, so the folder is removed by an exit handler.
  const char* temporary = std::getenv("TMPDIR");
  static std::string folder =
      std::string(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp") + "/gfx2d-demo-XXXXXX";
  if (mkdtemp(folder.data()) != nullptr) {
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    });
    scenePath = folder + "/scene.bmp";
  } else {
    scenePath = "scene.bmp";
  }
  return runEngine(argc, argv,
                   {.title = "2D layer tour",
                    .gameOptions = "  --seconds S           run S seconds, then end\n"
                                   "  --shot FILE.bmp       save the last frame"},
                   demoMain);
}
