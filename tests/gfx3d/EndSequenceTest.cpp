// A program that has drawn in 3D and ends mid-frame, through each way a program ends, exits with
// status 0 every time: the end sequence takes the GL context down while the rasterizer's threads
// still run, and nothing touches GL after it.
#include <gtest/gtest.h>

#include <string>

#include "../support/ChildProcess.h"

namespace {

class EndMidFrame : public testing::TestWithParam<const char*> {};

TEST_P(EndMidFrame, ExitsWithStatusZeroEveryTime) {
  for (int run = 0; run < 4; ++run) {
    SCOPED_TRACE(run);
    const ChildResult result = runChild(END_PROBE, {GetParam()});
    EXPECT_EQ(result.status, 0) << "(-1000 - n: killed by signal n)\n" << result.out << result.err;
    EXPECT_NE(result.out.find("3D drawn\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("end program\n"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("still running"), std::string::npos) << result.out;
  }
}

INSTANTIATE_TEST_SUITE_P(WaysToEnd, EndMidFrame, testing::Values("end", "combo", "close", "exit"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
