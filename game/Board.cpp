// Board set-up: all cells face down, the set's pictures loaded, twelve pairs shuffled and dealt.
#include "game/GameCommands.h"
#include "game/Pairly.h"

void resetCards() {
  for (Number c = 0; c <= 4; ++c) {
    for (Number r = 0; r <= 4; ++r) game.cardState.element(c, r) = (c == 2 && r == 2) ? 0 : -1;
  }
}

void loadPictureSet(const RuntimeString& prefix) {
  for (Number n = 1; n <= 12; ++n) cmdLoadSprite(n, prefix + n + ".bmp");
}

void shuffleAndDeal() {
  game.deck.dimension(25);
  Number placed = 0;
  for (;;) {
    // Draw until a picture turns up that is not in the deck twice yet.
    const Number w = cmdRandom(12);
    if (w <= 0) continue;
    int count = 0;
    for (Number i = 0; i <= 24 && count < 2; ++i) {
      if (game.deck.element(i) == w) ++count;
    }
    if (count >= 2) continue;
    game.deck.element(placed) = w;
    placed += 1;
    if (placed >= 24) break;
  }
  // Column by column, top to bottom, around the empty centre.
  Number u = 0;
  for (Number c = 0; c <= 4; ++c) {
    for (Number r = 0; r <= 4; ++r) {
      if (c == 2 && r == 2) continue;
      game.cardPicture.element(c, r) = game.deck.element(u);
      u += 1;
    }
  }
}

void setUpBoard() {
  resetCards();
  loadPictureSet(game.setDir + "//bild");
  shuffleAndDeal();
  cmdLoadSprite(kGridPointerSlot, game.setDir + "//zeiger.bmp");
  cmdLoadSprite(kCardBackSlot, game.setDir + "//rueckseite.bmp");
}

Number cellPosition(Number index) { return game.cardGap + index * game.cardGap + index * game.cardSize; }
