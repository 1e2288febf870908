// The page's URL parameters: the same values as the command line's options, read by the same code.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/host/EngineOptions.h"

namespace {

using Parameters = std::vector<std::pair<std::string, std::string>>;

// A page parameter and the command-line option it stands for, with one value.
struct SharedCase {
  const char* name;
  const char* parameter;
  const char* option;
  const char* value;
};

class SharedReading : public ::testing::TestWithParam<SharedCase> {};

// Each value is accepted or refused alike, with the same reason, and gives the same options.
TEST_P(SharedReading, PageAndCommandLineAgree) {
  const SharedCase& c = GetParam();
  std::string pageError;
  const auto page = parsePageOptions({{c.parameter, c.value}}, pageError);

  std::vector<std::string> words = {"game", c.option, c.value};
  if (std::string(c.option) == "--dump-every") words.insert(words.end(), {"--dump-dir", "d"});
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  std::string lineError;
  const auto line =
      parseEngineOptions(static_cast<int>(argv.size()), argv.data(), OptionForm::kWithGameArguments, lineError);

  ASSERT_EQ(page.has_value(), line.has_value()) << pageError << " / " << lineError;
  if (!page) {
    // "--seed takes ..." on the command line, "seed=: takes ..." on the page.
    EXPECT_EQ(pageError, std::string(c.parameter) + "=: " + lineError.substr(lineError.find(' ') + 1));
    return;
  }
  EXPECT_EQ(page->engine.seed, line->seed);
  EXPECT_EQ(page->engine.dumpEvery, line->dumpEvery);
}

const SharedCase kShared[] = {
    {"SeedZero", "seed", "--seed", "0"},
    {"SeedLargest", "seed", "--seed", "4294967295"},
    {"SeedTooLarge", "seed", "--seed", "4294967296"},
    {"SeedNotANumber", "seed", "--seed", "12a"},
    {"SeedNegative", "seed", "--seed", "-1"},
    {"SeedEmpty", "seed", "--seed", ""},
    {"DumpEvery", "dump", "--dump-every", "50"},
    {"DumpZero", "dump", "--dump-every", "0"},
    {"DumpHuge", "dump", "--dump-every", "99999999999999999999"},
};

INSTANTIATE_TEST_SUITE_P(Values, SharedReading, ::testing::ValuesIn(kShared),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PageOptions, ScriptBringsTheVirtualClockAndKeepsItsText) {
  std::string error;
  const auto page = parsePageOptions({{"script", "hold 3 B\nhold 2\n"}, {"seed", "7"}}, error);
  ASSERT_TRUE(page.has_value()) << error;
  EXPECT_EQ(page->scriptText, "hold 3 B\nhold 2\n");
  EXPECT_TRUE(page->virtualClock);
  EXPECT_EQ(page->engine.seed, 7u);
  EXPECT_FALSE(page->engine.headless);
}

TEST(PageOptions, ClockAloneAndItsMistakes) {
  std::string error;
  EXPECT_TRUE(parsePageOptions({{"clock", "virtual"}}, error)->virtualClock);
  EXPECT_FALSE(parsePageOptions({{"clock", "real"}}, error)->virtualClock);
  EXPECT_FALSE(parsePageOptions({{"clock", "fast"}}, error).has_value());
  EXPECT_EQ(error, "clock=: takes virtual or real");
}

TEST(PageOptions, ParametersOfOthersAreLeftAlone) {
  std::string error;
  // A link from elsewhere carries parameters of its own; the page still starts, with defaults.
  const auto page = parsePageOptions({{"utm_source", "x"}, {"level", "3"}, {"Seed", "x"}}, error);
  ASSERT_TRUE(page.has_value()) << error;
  EXPECT_FALSE(page->engine.seed.has_value());
  EXPECT_FALSE(page->virtualClock);
  EXPECT_TRUE(page->scriptText.empty());
  EXPECT_EQ(page->engine.dumpEvery, 0u);
}

TEST(PageOptions, DumpNeedsNoFolderOnThePage) {
  std::string error;
  const auto page = parsePageOptions({{"dump", "5"}}, error);
  ASSERT_TRUE(page.has_value()) << error;
  EXPECT_EQ(page->engine.dumpEvery, 5u);
}

}  // namespace
