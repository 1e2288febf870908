// The replay script: what it accepts, what it rejects, and which word each frame reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/ReplayGpioSource.h"

namespace {

// Comment lines, blank lines, leading and repeated spaces, a trailing comment, CR before LF, and
// lowercase button names are all accepted.
TEST(ReplayScript, AcceptsHoldsCommentsAndBlankLines) {
  const ReplayScript script = parseReplayScript(
      "# opening\n"
      "hold 3 B\n"
      "\n"
      "  hold 2   LEFT UP   # two at once\r\n"
      "hold 0 A\n"
      "hold 4\n"
      "hold 1 UPLEFT UPRIGHT DOWNLEFT DOWNRIGHT START SELECT L R X Y VOLUP VOLDOWN STICK down right");
  ASSERT_TRUE(script.ok()) << script.error;
  // Four steps remain: hold 3, hold 2, hold 4 and hold 1.
  ASSERT_EQ(script.steps.size(), 4u);  // a zero-frame hold is dropped
  EXPECT_EQ(script.steps[0].frames, 3u);
  EXPECT_EQ(script.steps[0].word, kGpioB);
  EXPECT_EQ(script.steps[1].word, kGpioLeft | kGpioUp);
  EXPECT_EQ(script.steps[2].word, 0u);
  // Listing every other name sets the low nineteen bits except Up, Left, A and B.
  EXPECT_EQ(script.steps[3].word, 0x7FFFFu & ~(kGpioUp | kGpioLeft | kGpioA | kGpioB));
}

struct BadScript {
  const char* name;
  const char* text;
  const char* message;
};

class RejectedScripts : public ::testing::TestWithParam<BadScript> {};

// Every rejected script keeps no steps, even when the lines before the bad one were valid, and its
// error names the line or the bad token.
TEST_P(RejectedScripts, NameTheLineAndHoldNothing) {
  const ReplayScript script = parseReplayScript(GetParam().text);
  EXPECT_FALSE(script.ok());
  EXPECT_TRUE(script.steps.empty());
  EXPECT_NE(script.error.find(GetParam().message), std::string::npos) << script.error;
}

// A count above 1000000000 is refused along with negative, fractional, overflowing and malformed
// counts. A control byte makes the name unknown.
INSTANTIATE_TEST_SUITE_P(Malformed, RejectedScripts,
                         ::testing::ValuesIn(std::vector<BadScript>{
                             {"UnknownVerb", "hold 1 A\npress 2 B\n", "line 2: unknown instruction"},
                             {"MissingCount", "hold\n", "line 1: frame count"},
                             {"NegativeCount", "hold -1 A\n", "frame count \"-1\""},
                             {"FractionalCount", "hold 1.5 A\n", "frame count"},
                             {"HugeCount", "hold 99999999999999999999 A\n", "frame count"},
                             {"CountAboveLimit", "hold 1000000001\n", "frame count"},
                             {"UnknownButton", "hold 2 A JUMP\n", "unknown button \"JUMP\""},
                             {"CountWithLetters", "hold 5x\n", "frame count"},
                             {"ControlByteInName", "hold 1 A\x01", "unknown button"},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

// Within a frame, every read gives that frame's word, and only beginFrame moves on to the next
// one. Frames past the script's six read 0, and frame() counts all eight calls to beginFrame.
TEST(ReplayGpioSource, EachFrameReadsItsOwnWordAndNothingAfterTheScript) {
  ReplayGpioSource source(parseReplayScript("hold 2 A\nhold 1\nhold 3 B\n").steps);
  const uint32_t expected[] = {kGpioA, kGpioA, 0, kGpioB, kGpioB, kGpioB, 0, 0};
  for (size_t frame = 0; frame < std::size(expected); ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    for (int read = 0; read < 3; ++read) {
      uint32_t word = 0xFFFFFFFF;
      ASSERT_TRUE(source.read(word));
      EXPECT_EQ(word, expected[frame]);
    }
    source.beginFrame();
  }
  EXPECT_EQ(source.frame(), std::size(expected));
}

TEST(ReplayGpioSource, EmptyScriptHoldsNothing) {
  // An empty script writes 0 over the 1 already held in word.
  ReplayGpioSource source({});
  uint32_t word = 1;
  source.read(word);
  EXPECT_EQ(word, 0u);
}

}  // namespace
