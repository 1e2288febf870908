// The engine's options and their one reading, shared by the desktop's command line (see
// ReplayHarness.h) and the browser page's URL parameters (see engine/web/WebEntry.h).
//
//   GAME [--headless] [--replay SCRIPT] [--seed N] [--max-frames N] [--dump-dir D --dump-every K]
//        [--data DIR] [the game's own arguments]
//
// The page names the same options in its address: seed=N, dump=K
// (--dump-every; the page keeps the frames in memory, there is no folder), script=TEXT (the
// script's text itself, not a file) and clock=virtual (the virtual clock without a script; a script
// always brings it). Each value is read by the same code as its command-line twin.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct EngineOptions {
  bool headless = false;
  std::string dataDir;
  std::string scriptPath;
  std::optional<uint32_t> seed;
  std::optional<uint64_t> maxFrames;
  std::string dumpDir;
  uint64_t dumpEvery = 0;
  bool help = false;  // --help or -h: show the usage, start nothing
};

// The virtual clock's step per reading, in microseconds, wherever a replay runs.
constexpr int64_t kVirtualClockStepMicros = 100;

enum class OptionForm {
  kWithGameArguments,  // runEngine, a game with options of its own: unknown arguments are the game's
  kWithGameOperands,   // runEngine, a game without options: unknown "--" options are refused
  kHarnessOnly,        // a replay harness: headless, a script, nothing else
};

// Reads the options; on a mistake returns nothing and sets `error` to a one-line reason.
std::optional<EngineOptions> parseEngineOptions(int argc, char** argv, OptionForm form, std::string& error);

// Whether `option` (e.g. "--seed") is an engine option that takes a value.
bool engineOptionTakesValue(std::string_view option);
// Reads the value of one such option into `options`; false with `error` set when it is mistaken.
bool applyEngineOption(EngineOptions& options, std::string_view option, const std::string& value, std::string& error);

// The page's options: the engine's options plus what only the page has.
struct PageOptions {
  EngineOptions engine;
  std::string scriptText;     // script=: the replay script's text
  bool virtualClock = false;  // clock=virtual, or a script
};

// Reads a page's URL parameters (name and value, already decoded, in order). Parameters the engine
// does not know are the game's and are left alone; a mistaken value returns nothing and sets `error`.
std::optional<PageOptions> parsePageOptions(const std::vector<std::pair<std::string, std::string>>& parameters,
                                            std::string& error);
