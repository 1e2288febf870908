// --help and unknown options, run as whole programs: the usage comes before anything opens (the
// children have no display, so a window would fail with status 1), a misspelt option is refused
// unless the game declared options of its own, and the harness says what it takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace {

// One row per run of the probe. The row's environment entries are added after the shared ones, and
// status is the exact exit status expected. Every text in inOut and inErr only has to appear
// somewhere in its stream. gameRuns says whether the game's main routine must print "game ran".
struct ProgramCase {
  const char* name;
  std::vector<std::string> environment;
  std::vector<std::string> arguments;
  int status;
  std::vector<const char*> inOut;  // each must be on standard output
  std::vector<const char*> inErr;  // each must be on standard error
  bool gameRuns;
};

std::ostream& operator<<(std::ostream& os, const ProgramCase& c) { return os << c.name; }

class ProgramOptions : public testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramOptions, AnswerWithoutOpeningAWindow) {
  const ProgramCase& c = GetParam();
  // With no display named and the x11 video driver forced, any attempt to open a window fails with
  // status 1. A status of 0 or 2 therefore shows the answer came before anything opened. The echo
  // scenario has the probe report its game arguments.
  std::vector<std::string> environment = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11",
                                          "SDL_AUDIODRIVER=dummy", "PROBE_SCENARIO=echo"};
  environment.insert(environment.end(), c.environment.begin(), c.environment.end());
  const ChildResult child = runChild(OPTIONS_PROBE, c.arguments, environment);
  EXPECT_EQ(child.status, c.status) << child.out << child.err;
  for (const char* text : c.inOut) EXPECT_NE(child.out.find(text), std::string::npos) << text << " in\n" << child.out;
  for (const char* text : c.inErr) EXPECT_NE(child.err.find(text), std::string::npos) << text << " in\n" << child.err;
  // Checked in both directions: refused or help runs must not reach the game, and accepted runs
  // must.
  EXPECT_EQ(child.out.find("game ran") != std::string::npos, c.gameRuns) << child.out;
}

// The first setting makes the probe declare options of its own. The second starts the harness
// entry instead of the game.
const std::vector<std::string> kOwnOptions = {"PROBE_GAME_OPTIONS=1"};
const std::vector<std::string> kHarness = {"PROBE_ENTRY=harness"};

// Help is answered with status 0 even when a mistake follows it, as with a --seed without a value.
// A misspelt option exits with status 2 and prints the usage on standard error. The harness
// refuses --level even when the game declares it.
const ProgramCase kCases[] = {
    {"HelpListsTheEngineOptions",
     {},
     {"--help"},
     0,
     {"usage: ", "--headless", "--replay SCRIPT", "--seed N", "--max-frames N", "--dump-every K", "--data DIR"},
     {},
     false},
    {"ShortHelpToo", {}, {"level3", "-h"}, 0, {"usage: "}, {}, false},
    {"HelpWinsOverAMistakeAfterIt", {}, {"--help", "--seed"}, 0, {"usage: "}, {}, false},
    {"HelpShowsTheGamesOptions",
     kOwnOptions,
     {"--help"},
     0,
     {"--headless", "Options of Probe:", "--level N"},
     {},
     false},
    {"MisspeltOptionIsRefused", {}, {"--headles"}, 2, {}, {"unknown option --headles", "usage: "}, false},
    {"MisspeltOptionAfterGoodOnes",
     {},
     {"--headless", "--max-frame", "3"},
     2,
     {},
     {"unknown option --max-frame"},
     false},
    {"ArgumentsThatAreNotOptionsAreTheGames", {}, {"--headless", "level3"}, 0, {"game ran: ", "level3"}, {}, true},
    {"GameWithOptionsGetsThem", kOwnOptions, {"--headless", "--level", "3"}, 0, {"game ran: ", "--level 3"}, {}, true},
    {"HarnessHelp", kHarness, {"--help"}, 0, {"usage: ", "--data DIR", "--script FILE"}, {}, false},
    {"HarnessRefusesAMisspeltOption",
     kHarness,
     {"--data", ".", "--script", "s", "--headles"},
     2,
     {},
     {"unknown option --headles", "usage: "},
     false},
    {"HarnessNeverTakesTheGamesOptions",
     {"PROBE_ENTRY=harness", "PROBE_GAME_OPTIONS=1"},
     {"--data", ".", "--script", "s", "--level", "3"},
     2,
     {},
     {"unknown option --level"},
     false},
};

INSTANTIATE_TEST_SUITE_P(Table, ProgramOptions, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.name); });

}  // namespace
