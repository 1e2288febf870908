// The browser's process entry: a game built for the web starts like on the desktop,
//
//   int main(int argc, char** argv) { return runEngine(argc, argv, {.title = "Bounce"}, bounceMain); }
//
// and runs in the page's canvas (engine/web/shell.html, the one page every game's build uses). Its
// program directory is packed into the page's data file at /game. The engine options come from the
// page's address (see engine/host/EngineOptions.h: seed=N, dump=K, script=TEXT, clock=virtual),
// read by the desktop's code. The buttons come from the keyboard, any gamepad the browser shows
// (looked for every frame, so a pad connected later is found) and the page's touch controls.
//
// Files a game keeps between visits (a record, saved progress) are listed by the game and kept in
// the browser's IndexedDB: read into the program directory before the game starts, and written
// back whole (a copy under a temporary name, then renamed, then one IndexedDB transaction) whenever
// the game has changed one. Without IndexedDB (a private window, a browser that refuses it) the
// game runs all the same and the page says that progress will not be kept.
//
// For the page and its test, Module.engine holds: frames (counted by frame commands in a replay,
// as the replay harness counts them), frameTimes (the times the last 2000 frames were shown),
// dumps[frame] (every K-th frame's RGBA pixels with dump=K), saving ({running, done} of the
// stores), keeping (whether files are kept) and audioState().
#pragma once

#include <vector>

#include "engine/EngineMain.h"

struct WebGame {
  // Names of files in the program directory that are kept between visits.
  std::vector<const char*> keptFiles;
};

// runEngine with the game's own files to keep; runEngine keeps none.
int runWebEngine(int argc, char** argv, const GameDescription& description, GameMainRoutine gameMain,
                 const WebGame& game);
