// The turn loop: board, score panel, pointer and card turning, one pass per frame.
#include "game/GameCommands.h"
#include "game/Pairly.h"

// Each pass draws, moves, turns and presents one frame. The exit key is tested after the frame is
// shown, so a last pair found in that same frame still counts as a finished game. Leaving early
// sets attempts to 0, which the menu then shows as 999 instead of the abandoned game's count.
bool runTurns() {
  for (;;) {
    drawBoard();
    drawScorePanel();
    moveCursor();
    cmdDrawSpriteStretched(kGridPointerSlot, cellPosition(game.cursorX), cellPosition(game.cursorY), game.cardSize,
                           game.cardSize);
    handleSelection();
    cmdPresentFrame();
    if (cmdKeyEvent(game.exitKey) == kHit) {
      if (game.pairsFound >= 12) return true;
      game.attempts = 0;
      return false;
    }
    if (game.pairsFound >= 12) return true;
  }
}

// Rows outer, columns inner; each cell is drawn from its state alone. A face-up value is its
// picture number, which is also the sprite slot loadPictureSet filled (1 ... 12). An empty cell,
// the centre or a removed pair, is painted over with a filled rectangle in colour 0.
void drawBoard() {
  for (Number r = 0; r <= 4; ++r) {
    for (Number c = 0; c <= 4; ++c) {
      const Number x = cellPosition(c), y = cellPosition(r);
      const Number v = game.cardState.element(c, r);
      if (v == -1) {
        cmdDrawSpriteStretched(kCardBackSlot, x, y, game.cardSize, game.cardSize);
      } else if (v > 0) {
        cmdDrawSpriteStretched(v, x, y, game.cardSize, game.cardSize);
      } else if (v == 0) {
        cmdFillRect(x, y, x + game.cardSize, y + game.cardSize, 0);
      }
    }
  }
}

void drawScorePanel() {
  const Number s = game.scale;
  const Number panelX = s * 244;
  const Number labelSize = s * 72;
  const Number digitSize = s * 22;
  // Three digit sprites, the first 10 scale units in from the panel's left edge and each next one
  // 15 further; digitSprite pads the value to three digits, so 7 shows as 0, 0, 7.
  const auto digits = [&](Number value, Number y) {
    for (Number p = 1; p <= 3; ++p) {
      cmdDrawSpriteStretched(digitSprite(value, p), panelX + s * (10 + 15 * (p - 1)), y, digitSize, digitSize);
    }
  };
  cmdDrawSpriteStretched(kAttemptsLabelSlot, panelX, game.cardGap, labelSize, labelSize);
  digits(game.attempts, s * 25 + game.cardGap);
  cmdDrawSpriteStretched(kPairsLabelSlot, panelX, s * 50 + game.cardGap, labelSize, labelSize);
  digits(game.pairsFound, s * 75 + game.cardGap);
  cmdDrawSpriteStretched(kRecordLabelSlot, panelX, s * 100 + game.cardGap, labelSize, labelSize);
  digits(game.record, s * 125 + game.cardGap);
  cmdDrawSpriteStretched(kBadgeSlot, panelX, s * 160 + game.cardGap, labelSize, labelSize);
}

void moveCursor() {
  cmdScanKeys();
  // Tested in this order, so opposite keys in one frame cancel.
  if (cmdKeyEvent(KeyCode::kRight) == kHit) game.cursorX += 1;
  if (cmdKeyEvent(KeyCode::kLeft) == kHit) game.cursorX -= 1;
  if (cmdKeyEvent(KeyCode::kUp) == kHit) game.cursorY -= 1;
  if (cmdKeyEvent(KeyCode::kDown) == kHit) game.cursorY += 1;
  // Wraps around instead of stopping at the edge: column 4 plus right is 5, which becomes 0.
  if (game.cursorX < 0) game.cursorX = 4;
  if (game.cursorX > 4) game.cursorX = 0;
  if (game.cursorY < 0) game.cursorY = 4;
  if (game.cursorY > 4) game.cursorY = 0;
}

// The card under the pointer turns only on a hit of the select key and only while face down, so
// the centre (state 0), a removed pair and a card already turned this attempt are ignored. The
// cursor is converted with toInt32 before it indexes the grid.
void handleSelection() {
  const Number c = toInt32(game.cursorX), r = toInt32(game.cursorY);
  const Number pic = game.cardPicture.element(c, r);
  if (cmdKeyEvent(game.selectKey) != kHit) return;
  if (game.cardState.element(c, r) != -1) return;

  game.cardState.element(c, r) = pic;
  // Row flipsThisTurn (0 for the first card, 1 for the second) keeps the card's column, row and
  // picture for judging the attempt.
  game.flipped.element(game.flipsThisTurn, 0) = game.cursorX;
  game.flipped.element(game.flipsThisTurn, 1) = game.cursorY;
  game.flipped.element(game.flipsThisTurn, 2) = pic;
  cmdDrawSpriteStretched(pic, cellPosition(c), cellPosition(r), game.cardSize, game.cardSize);
  // The second card: show both at once before the attempt is judged.
  if (game.flipsThisTurn == 1) cmdPresentFrame();
  game.flipsThisTurn += 1;
  if (game.flipsThisTurn != 2) return;

  game.attempts += 1;
  // A mismatch turns both cards face down again, but the frame already presented still shows them
  // face up during the two-second wait; the next drawBoard shows their backs. A match empties both
  // cells.
  if (game.flipped.element(0, 2) != game.flipped.element(1, 2)) {
    game.cardState.element(game.flipped.element(0, 0), game.flipped.element(0, 1)) = -1;
    game.cardState.element(game.flipped.element(1, 0), game.flipped.element(1, 1)) = -1;
    waitSeconds(2);
  } else {
    game.pairsFound += 1;
    game.cardState.element(game.flipped.element(0, 0), game.flipped.element(0, 1)) = 0;
    game.cardState.element(game.flipped.element(1, 0), game.flipped.element(1, 1)) = 0;
  }
  game.flipsThisTurn = 0;
}
