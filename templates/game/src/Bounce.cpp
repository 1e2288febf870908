// Bounce: a ball that bounces around the screen. B (the X key) plays a sound and counts a hit,
// SELECT (Tab or Escape) ends the game. The starting point for a game of your own.
#include <PairlyEngine.h>

namespace {

// Key codes of the console's buttons (docs/keys.md).
constexpr Number kKeyB = 45;
constexpr Number kKeySelect = 15;
// Colours are R + 256 * G + 65536 * B (docs/colours.md).
constexpr Number kNavy = 16 + 256 * 32 + 65536 * 64;
constexpr Number kGreen = 256 * 200;
constexpr Number kBallSlot = 1;
constexpr Number kBlipSlot = 1;

void bounceMain() {
  cmdLimitFrameRate(60);
  // Both files come from the pack the build appends to the program (or from beside it).
  cmdLoadSprite(kBallSlot, "ball.bmp");
  cmdLoadSound("blip.wav", kBlipSlot, 0);

  Number width = 0, height = 0, ballW = 0, ballH = 0;
  cmdGetScreenSize(width, height);
  cmdGetSpriteSize(kBallSlot, ballW, ballH);
  Number x = 10, y = 40, dx = 2, dy = 1, hits = 0;
  while (true) {
    cmdScanKeys();
    if (cmdKeyEvent(kKeySelect) == 2) cmdEnd();
    if (cmdKeyEvent(kKeyB) == 2) {
      cmdPlaySound(kBlipSlot, 0, 1);
      hits = hits + 1;
    }
    x = x + dx;
    y = y + dy;
    if (x <= 0 || x + ballW >= width) dx = -dx;
    if (y <= 20 || y + ballH >= height - 20) dy = -dy;

    cmdFillRect(0, 0, width - 1, height - 1, kNavy);
    cmdPrintText("Bounce - X: hit, Tab: quit", 4, 4);
    cmdPrintText(RuntimeString("hits: ") + formatNumber(hits), 4, height - 14);
    if (hits > 0) cmdFillRect(100, height - 14, 100 + 10 * hits, height - 6, kGreen);
    cmdDrawSprite(kBallSlot, x, y);
    cmdPresentFrame();
  }
}

}  // namespace

int main(int argc, char** argv) { return runEngine(argc, argv, {.title = "Bounce"}, bounceMain); }
