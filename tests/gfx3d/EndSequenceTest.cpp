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

// The rasterizer is the engine's own: a program maps no system GL library, whether it draws in 2D
// only or in 3D too, and its 3D drawing lands in the frame.
TEST(Rasterizer, NoProgramMapsASystemGlLibraryAnd3DDraws) {
  const ChildResult twoD = runChild(END_PROBE, {"maps2d"});
  EXPECT_EQ(twoD.status, 0) << twoD.err;
  EXPECT_NE(twoD.out.find("OSMesa mapped: no\n"), std::string::npos) << twoD.out;
  const ChildResult threeD = runChild(END_PROBE, {"maps3d"});
  EXPECT_EQ(threeD.status, 0) << threeD.err;
  EXPECT_NE(threeD.out.find("OSMesa mapped: no\n"), std::string::npos) << threeD.out;
  EXPECT_NE(threeD.out.find("3D pixels: yes\n"), std::string::npos) << threeD.out;
}

}  // namespace
