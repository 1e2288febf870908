// The game's main routine and the small routines the menu and the turn loop share.
#include "game/GameCommands.h"
#include "game/Pairly.h"

PairlyGlobals game;

namespace {

// Loads the images that stay for the whole run: panel labels, badge, menu pointer and digits.
void loadFixedImages() {
  const char* const names[] = {"versuche.bmp", "punkte.bmp", "record.bmp", "copyright.bmp", "menuzeiger.bmp"};
  Number slot = kAttemptsLabelSlot;
  for (const char* name : names) cmdLoadSprite(slot++, game.imageDir + name);
  // Digit sprites sit at the slot of their character code, '0' = 48.
  for (Number n = 0; n <= 9; ++n) cmdLoadSprite(48 + n, game.imageDir + formatNumber(n) + ".bmp");
}

}  // namespace

void gameMain() {
  cmdLimitFrameRate(50);
  cmdSetExitCombo(0);
  cmdShowPointer(0);

  game.cursorX = 0;
  game.cursorY = 0;
  game.flipsThisTurn = 0;
  game.attempts = 0;
  game.pairsFound = 0;
  game.record = 0;
  game.imageDir = "bilder//";
  game.saveDir = cmdSaveFolder("pairly");
  game.setIndex = 0;
  game.flipped.dimension(2, 3);
  game.setNames.dimension(99);
  game.cardState.dimension(5, 5);
  game.cardPicture.dimension(5, 5);

  cmdGetScreenSize(game.screenW, game.screenH);
  game.scale = game.screenW / 320;
  game.cardGap = game.scale * 3;
  game.cardSize = game.scale * 44;

  game.selectKey = KeyCode::kX;
  game.exitKey = KeyCode::kTab;
  if (cmdPlatformInfo("") == "WIN32") {
    game.selectKey = KeyCode::kSpace;
    game.exitKey = KeyCode::kEscape;
  }

  loadFixedImages();
  cmdLoadFont(1, game.imageDir + (game.screenW == 640 ? "font640.bmp" : "font320.bmp"));
  cmdSetFont(1);

  while (runMenu(game.scale) != 0) {
    cmdClearBackground();
    setUpBoard();
    game.attempts = 0;
    game.pairsFound = 0;
    game.record = readRecord();
    const bool finished = runTurns();
    if (finished && game.attempts < game.record) writeRecord(game.attempts);
  }
  cmdEnd();
}

void waitSeconds(Number s) { cmdWaitUntil(cmdMillis() + s * 1000); }

Number digitSprite(Number value, Number position) {
  RuntimeString text = formatNumber(value);
  if (text.size() == 1) text = "0" + text;
  if (text.size() == 2) text = "0" + text;
  return cmdCharCode(cmdMidText(text, position - 1, 1));
}
