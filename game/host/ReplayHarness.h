// The headless harness: runs a game from start-up to the end sequence without a window, in
// virtual time, with the buttons taken from a replay script.
//
//   pairly-replay --data DIR --script FILE [--seed N] [--max-frames N] [--dump-dir D --dump-every K]
//
// The harness knows nothing of the game it runs: it installs the virtual clock, the replay source
// and a headless presenter, changes to the program directory and hands over to the runtime. Frames
// are counted as frame commands (the script's frames); a dumped frame is named after that count.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/EngineMain.h"

struct ReplayOptions {
  std::string dataDir;
  std::string scriptPath;
  std::optional<uint32_t> seed;
  std::optional<uint64_t> maxFrames;
  std::string dumpDir;
  uint64_t dumpEvery = 0;
};

// Reads the options; on a mistake returns nothing and sets `error` to a one-line reason.
std::optional<ReplayOptions> parseReplayOptions(int argc, char** argv, std::string& error);

// Runs the game under the harness; returns only for a harness error (exit status 2), otherwise the
// program's own end sequence ends the process.
int runReplay(const ReplayOptions& options, int argc, char** argv, GameMainRoutine gameMain);

// Writes a 320 x 240 (or any size) RGB565 frame as a 24-bit BMP; false when it cannot be written.
bool writeFrameBmp(const std::string& path, const uint16_t* pixels, int32_t width, int32_t height);
