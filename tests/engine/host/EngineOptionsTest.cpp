// The desktop's engine options: what a game's command line turns into, and what is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/host/ReplayHarness.h"

namespace {

struct OptionsCase {
  const char* name;
  OptionForm form;
  std::vector<std::string> arguments;
  const char* error;  // "" when the options are accepted
};

// Prepends "game" as argument zero so the case's words start at index 1, as on a real command
// line. The argv pointers point into the buffers of words, which stays alive until
// parseEngineOptions returns; the refusal reason comes back through error.
std::optional<EngineOptions> parse(const OptionsCase& c, std::string& error) {
  std::vector<std::string> words = {"game"};
  words.insert(words.end(), c.arguments.begin(), c.arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  return parseEngineOptions(static_cast<int>(argv.size()), argv.data(), c.form, error);
}

class EngineOptionsCase : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(EngineOptionsCase, AcceptedOrRefusedWithItsReason) {
  std::string error;
  const auto options = parse(GetParam(), error);
  // An empty expected error marks a case that must be accepted, and the error is printed if it was
  // not. Any other case must be refused with exactly that message, not merely one containing it.
  if (GetParam().error[0] == '\0') {
    EXPECT_TRUE(options.has_value()) << error;
  } else {
    EXPECT_FALSE(options.has_value());
    EXPECT_EQ(error, GetParam().error);
  }
}

constexpr auto kGame = OptionForm::kWithGameArguments;
constexpr auto kHarness = OptionForm::kHarnessOnly;

// The three forms differ in what they do with words they do not know. kWithGameArguments passes
// unknown options such as --shot on to the game. kWithGameOperands takes plain words but refuses
// unknown options. kHarnessOnly accepts --replay in place of --script and refuses everything else.
// The two seed cases bracket the accepted range: 4294967296 is one past the largest value.
const OptionsCase kCases[] = {
    {"NothingAtAll", kGame, {}, ""},
    {"GameArgumentsAreLeftToTheGame", kGame, {"--shot", "x.bmp", "level3", "--seconds", "2"}, ""},
    {"AllEngineOptions",
     kGame,
     {"--headless", "--replay", "s.txt", "--seed", "7", "--max-frames", "9", "--dump-dir", "d", "--dump-every", "3",
      "--data", "dir"},
     ""},
    {"ValueMissingAtTheEnd", kGame, {"--max-frames"}, "--max-frames needs a value"},
    {"SeedNotANumber", kGame, {"--seed", "-1"}, "--seed takes a whole number from 0 to 4294967295"},
    {"SeedTooLarge", kGame, {"--seed", "4294967296"}, "--seed takes a whole number from 0 to 4294967295"},
    {"DumpEveryZero", kGame, {"--dump-dir", "d", "--dump-every", "0"}, "--dump-every takes a whole number from 1 up"},
    {"DumpDirAlone", kGame, {"--dump-dir", "d"}, "--dump-dir and --dump-every go together"},
    {"GameWithoutOptionsTakesOperands", OptionForm::kWithGameOperands, {"level3", "--headless", "x.bmp"}, ""},
    {"GameWithoutOptionsRefusesUnknownOptions",
     OptionForm::kWithGameOperands,
     {"level3", "--shot", "x.bmp"},
     "unknown option --shot"},
    {"HarnessNeedsDataAndScript", kHarness, {"--data", "dir"}, "--data and --script are required"},
    {"HarnessTakesReplayForScript", kHarness, {"--data", "dir", "--replay", "s.txt"}, ""},
    {"HarnessRefusesOtherArguments",
     kHarness,
     {"--data", "dir", "--script", "s.txt", "--frames", "3"},
     "unknown option --frames"},
};

// Each row's name becomes the test's suffix, so names in kCases must be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, EngineOptionsCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<OptionsCase>& info) { return info.param.name; });

// The word "level3" comes before the engine options and still does not stop parsing. 4294967295 is
// the largest accepted seed and survives unchanged. Options that are not given stay empty:
// maxFrames has no value and dataDir is an empty string.
TEST(EngineOptions, ValuesLandWhereTheyBelong) {
  std::string error;
  const auto options =
      parse({"", kGame, {"level3", "--replay", "s.txt", "--seed", "4294967295", "--headless"}, ""}, error);
  ASSERT_TRUE(options.has_value()) << error;
  EXPECT_TRUE(options->headless);
  EXPECT_EQ(options->scriptPath, "s.txt");
  EXPECT_EQ(options->seed, 4294967295u);
  EXPECT_FALSE(options->maxFrames.has_value());
  EXPECT_TRUE(options->dataDir.empty());
  // The harness form is headless without being asked.
  const auto harness = parse({"", kHarness, {"--data", "d", "--script", "s"}, ""}, error);
  ASSERT_TRUE(harness.has_value()) << error;
  EXPECT_TRUE(harness->headless);
}

}  // namespace
