// The process entry of a game built on the runtime, and the description a game gives of itself.
//
// A game's executable supplies only its main routine and a few facts about itself:
//
//   int main(int argc, char** argv) { return runEngine(argc, argv, {.title = "Bounce"}, bounceMain); }
//
// runEngine is the platform's entry. On the handheld it starts the runtime on the console's own
// display and buttons. On the desktop it first reads the engine's options (see
// engine/host/ReplayHarness.h: --headless, --replay, --seed, --max-frames, --dump-dir,
// --dump-every, --data) and then opens a window with the keyboard and the first gamepad, or runs
// headless, in virtual time when it replays a script. Everything else on the command line is the
// game's own: it stays in cmdCommandLine. --help (or -h) prints the engine's options and the game's
// (GameDescription::gameOptions) and ends with status 0 before anything opens; an unknown option
// ends with the usage and status 2 unless the game declares options of its own.
//
// runEngineBare is the same start-up without any of that choosing: whatever presenter, button
// source and clock the program installed beforehand are used (none installed: frames are not
// shown, no buttons are held, the clock is the machine's). Test programs use it.
#pragma once

#include <cstdint>

#include "runtime/RuntimeString.h"

using GameMainRoutine = void (*)();

// What the engine needs to know of a game before it starts it. Every field has a default, so a
// game names only what differs: `{.title = "Bounce"}`.
struct GameDescription {
  // The game's name: the window's title unless windowCaption is given.
  const char* title = "Game";
  // The window's title bar when it should say more than the name (the controls, say); null: title.
  const char* windowCaption = nullptr;
  // The display size the game draws on, in pixels, and the frame rate the display is started with.
  int32_t width = 320;
  int32_t height = 240;
  int32_t frameRate = 60;
  // Passed to the renderer's initialisation as its second option word.
  int32_t rendererOptionWord = 0;
  // When not 0 the renderer's displayFlag is set at start-up.
  int32_t displayFlagOption = 0;
  // Passed as a true/false flag when the button device is opened.
  int32_t inputOption = 0;
  // When not 0 the end sequence prints the error report.
  int32_t debugMode = 0;
  // The game's own command-line options, one per line as --help shows them under the engine's
  // (e.g. "  --level N   start on level N"). Null: the game takes no options, and an option
  // (an argument starting with "--") the engine does not know is a mistake: the usage on standard
  // error and status 2. Set: such options are the game's and stay in cmdCommandLine. Arguments
  // that are not options (a file name, a level) are always the game's.
  const char* gameOptions = nullptr;
};

// The process entry of the platform (see above). Never returns to its caller in practice: the end
// sequence replaces or exits the process. Returns a status only when it does not start the game
// (--help: 0; a mistaken or unknown option: 2; no display for the window: 1).
int runEngine(int argc, char** argv, const GameDescription& description, GameMainRoutine gameMain);

// Start-up with the devices the program installed: builds commandLine from the arguments and runs
// engineMain. Never returns.
[[noreturn]] int runEngineBare(int argc, char** argv, const GameDescription& description, GameMainRoutine gameMain);

// The configuration hook: fills startupConfig from the description, runs startRuntime, clears the
// error state, runs the game's main routine and then endProgram.
[[noreturn]] void engineMain(void* windowHandle, int reserved, const char* commandLineText, int reserved2,
                             const GameDescription& description, GameMainRoutine gameMain);

// Every argument, argv[0] included, each followed by one space.
RuntimeString buildCommandLine(int argc, char** argv);
