// The desktop's engine options and the devices they choose: a window with the keyboard and the
// first gamepad, or a headless run; a replay script and a virtual clock; a frame limit; frame dumps.
//
//   GAME [--headless] [--replay SCRIPT] [--seed N] [--max-frames N] [--dump-dir D --dump-every K]
//        [--data DIR] [the game's own arguments]
//
// - --headless: no window; frames are composed but not shown.
// - --replay SCRIPT (or --script SCRIPT): the buttons come from the script, frame by frame (see
//   device/ReplayGpioSource.h), and the clock is virtual: every reading advances it by a fixed
//   small step, so busy waits end and every run is the same.
// - --seed N: the random generator starts from N instead of a fresh seed.
// - --max-frames N: after N frames the program is ended through the normal end sequence.
// - --dump-dir D --dump-every K: every K-th presented frame is saved as a 24-bit BMP
//   D/frame-NNNNNN.bmp, numbered by frame commands. D is made when it is missing. A folder that
//   cannot be made or written into ends the program before it starts; a frame that cannot be
//   written ends the run there, through the end sequence, with status 2 and a line naming it.
// - --data DIR: DIR stands in for the program's own folder (files, the record, the start folder).
// Relative paths are taken from the folder the program was started in. An option the engine does
// not know belongs to the game and is left alone; every argument stays in cmdCommandLine.
//
// The strict form (the game's replay harness, e.g. pairly-replay) always runs headless, needs a
// script and refuses arguments it does not know. A mistaken option, or a script or dump folder
// that cannot be used (a folder given as the script, say), ends the program with status 2 and a
// line naming the program and the mistake, before anything starts.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/EngineMain.h"
#include "engine/host/EngineOptions.h"

// The usage for --help (to standard output) and after a mistake (to standard error): the options
// of the form, and the game's own (description.gameOptions) for the game forms.
void printEngineUsage(std::FILE* to, const std::string& programName, OptionForm form,
                      const GameDescription& description);

// Installs the devices the options choose and starts the game; returns only when it cannot (2 for a
// script or folder it cannot use, 1 when there is no display for the window).
int runWithOptions(const EngineOptions& options, int argc, char** argv, const GameDescription& description,
                   GameMainRoutine gameMain);

// The strict harness entry: a game's replay program is
// `return runReplayHarness(argc, argv, description, gameMain);`.
int runReplayHarness(int argc, char** argv, const GameDescription& description, GameMainRoutine gameMain);

// Writes a 320 x 240 (or any size) RGB565 frame as a 24-bit BMP; false when it cannot be written.
bool writeFrameBmp(const std::string& path, const uint16_t* pixels, int32_t width, int32_t height);
