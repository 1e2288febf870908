// The menu between games: the settings file's card sets, the pointer over play / card set / quit,
// the last game's attempts and the title line.
#include "game/GameCommands.h"
#include "game/Pairly.h"

namespace {

// The most card sets the menu takes from the settings file as its count says. Every set costs a
// name in memory, and one press of left or right moves by one set.
constexpr Number kMaxCardSets = 999;

}  // namespace

Number cardSetCount() {
  const Number count = parseNumber(cmdReadIni("Karten", "Anz"));
  if (count <= kMaxCardSets) return count;
  // A count beyond that (or not a number) cannot be meant: the sets are the ones the file names,
  // up to the last one, which is the same answer as a count naming exactly that many.
  Number named = 0;
  for (Number i = 1; i <= kMaxCardSets; ++i)
    if (cmdReadIni("Karten", formatNumber(i)) != "NO_DATA") named = i;
  return named;
}

Number runMenu(Number scale) {
  game.menuSizeSuffix = game.screenW == 640 ? "640" : "320";
  cmdFadeToImage(game.imageDir + "menu" + game.menuSizeSuffix + ".bmp");

  cmdOpenIni("pairly.ini");
  const Number count = cardSetCount();
  const Number lastIndex = count - 1;
  game.setNames.redimension(count);
  for (Number i = 1; i <= count; ++i) game.setNames.element(i - 1) = cmdReadIni("Karten", formatNumber(i));

  const Number shown = game.attempts == 0 ? 999 : game.attempts;
  Number item = 1;
  Number pointerY = 30;
  for (;;) {
    cmdScanKeys();
    if (cmdKeyEvent(KeyCode::kUp) == kHit) item -= 1;
    if (cmdKeyEvent(KeyCode::kDown) == kHit) item += 1;
    if (item <= 0) {
      item = 3;
      pointerY = 90;
    } else if (item >= 4) {
      item = 1;
      pointerY = 30;
    } else if (item == 1 || item == 3) {
      pointerY = item * 30;
    } else {
      if (cmdKeyEvent(KeyCode::kRight) == kHit) game.setIndex += 1;
      if (cmdKeyEvent(KeyCode::kLeft) == kHit) game.setIndex -= 1;
      if (game.setIndex < 0) game.setIndex = lastIndex;
      if (lastIndex < game.setIndex) game.setIndex = 0;
      pointerY = 60;
    }

    const Number digitSize = scale * 22;
    cmdDrawSpriteStretched(kMenuPointerSlot, scale * 20, scale * (pointerY + 42), digitSize, digitSize);
    for (Number p = 1; p <= 3; ++p) {
      cmdDrawSpriteStretched(digitSprite(shown, p), scale * 195 + scale * (10 + 15 * (p - 1)), scale * 195, digitSize,
                             digitSize);
    }
    cmdPrintText(game.setNames.element(game.setIndex), scale * 177, scale * 105);
    cmdPrintText(kTitleLine, scale * 12, scale * 12);
    cmdPresentFrame();

    if (cmdKeyEvent(game.selectKey) == kHit && (item == 1 || item == 3)) break;
  }

  if (item == 1) {
    game.setDir = cmdLowerCase(game.setNames.element(game.setIndex));
    return 1;
  }
  return 0;
}
