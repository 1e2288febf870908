// The Pairly game: its globals and routines.
//
// A pairs-matching card game on a 5 x 5 grid (the centre stays empty): the menu chooses a card
// set, the board is dealt, the player turns two cards per attempt until twelve pairs are gone, and
// the fewest attempts are kept as the record. Everything here runs on the runtime's commands only.
// The game has one outer loop (gameMain) and the routine groups menu, board, turns and record.
#pragma once

#include "device/KeyCodes.h"
#include "engine/EngineMain.h"
#include "runtime/RuntimeArray.h"
#include "runtime/RuntimeString.h"

// The game's globals.
struct PairlyGlobals {
  Number cursorX = 0;        // grid column of the pointer, 0 ... 4; kept across games
  Number cursorY = 0;        // grid row of the pointer
  Number flipsThisTurn = 0;  // cards turned in the current attempt (0 or 1 between frames)
  Number attempts = 0;       // attempts in the current or last game
  Number pairsFound = 0;     // pairs removed in the current game
  Number record = 0;         // fewest attempts, read from the record file when a game starts
  RuntimeString imageDir;    // directory prefix of the fixed images
  RuntimeString saveDir;     // where the record file is kept: "" (the program folder) or the user's
  RuntimeString setDir;      // directory of the chosen card set
  RuntimeString menuSizeSuffix;
  Number setIndex = 0;             // chosen card set, index into setNames; kept across games
  StringArray setNames;            // card-set directories from the settings file
  NumberArray flipped;             // [0 or 1][column, row, picture] of the cards turned in this attempt
  NumberArray cardState;           // [column][row]: -1 face down, 0 empty, 1 ... 12 face up
  NumberArray cardPicture;         // [column][row]: picture number 1 ... 12 (0 in the centre)
  NumberArray deck;                // the shuffled picture numbers
  Number selectKey = KeyCode::kX;  // turns a card, chooses in the menu
  Number exitKey = KeyCode::kTab;  // leaves a running game
  Number screenW = 0;
  Number screenH = 0;
  Number scale = 1;
  Number cardSize = 44;
  Number cardGap = 3;
};

extern PairlyGlobals game;

// The sprite slots the game loads its pictures into.
inline constexpr Number kCardBackSlot = 100;
inline constexpr Number kGridPointerSlot = 101;
inline constexpr Number kAttemptsLabelSlot = 20;
inline constexpr Number kPairsLabelSlot = 21;
inline constexpr Number kRecordLabelSlot = 22;
inline constexpr Number kBadgeSlot = 23;
inline constexpr Number kMenuPointerSlot = 24;

// The key event of a hit (key codes: device/KeyCodes.h).
inline constexpr Number kHit = 2;

// What the engine is told of the game: its name, its screen and frame rate, and a window title
// that names the controls, so a new player needs no manual to start.
inline constexpr GameDescription kPairlyDescription{
    .title = "Pairly",
    .windowCaption =
        "Pairly - arrow keys: move | X or D: turn a card, choose | Tab or Esc: leave | "
        "F11: full screen | F12: screenshot",
    .width = 320,
    .height = 240,
    .frameRate = 60,
};

// The title line of the menu.
inline constexpr const char* kTitleLine = "Pairly 1.0";

// The game's main routine: assets, then menu and games until the player quits.
void gameMain();
// Waits s seconds on the millisecond clock; nothing is drawn or polled meanwhile. The processor is
// given away where the platform allows (cmdWaitUntil).
void waitSeconds(Number s);
// The sprite slot of one digit (position 1 = hundreds, 2 = tens, 3 = ones) of a three-digit display.
Number digitSprite(Number value, Number position);

// The menu: 1 to play (setDir holds the chosen set), 0 to quit.
Number runMenu(Number scale);
// The number of card sets in the open settings file: its count "Anz" in section "Karten", or,
// when that is above 999 or not a number, the highest set key from 1 to 999 that it holds.
Number cardSetCount();

// Board set-up.
void resetCards();
void loadPictureSet(const RuntimeString& prefix);
void shuffleAndDeal();
// The four set-up steps and the set's back and pointer, in the game's order.
void setUpBoard();
// Pixel position of a grid column or row.
Number cellPosition(Number index);

// The turn loop; true when the game was finished (twelve pairs), false when left with the exit key.
bool runTurns();
void drawBoard();
void drawScorePanel();
void moveCursor();
void handleSelection();

// The record file.
Number readRecord();
void writeRecord(Number value);
