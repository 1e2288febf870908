// A program that has drawn in 3D and ends mid-frame, through each way a program ends, exits with
// status 0 every time: the end sequence takes the GL context down while the rasterizer's threads
// still run, and nothing touches GL after it.
#include <gtest/gtest.h>

#include <fstream>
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

// The rasterizer's libraries are loaded on first 3D use: a program that draws only in 2D never maps
// them, one that draws in 3D does.
TEST(RasterizerLoading, OnlyAProgramThatDrawsIn3DMapsTheRasterizer) {
  const ChildResult twoD = runChild(END_PROBE, {"maps2d"});
  EXPECT_EQ(twoD.status, 0) << twoD.err;
  EXPECT_NE(twoD.out.find("rasterizer mapped: no\n"), std::string::npos) << twoD.out;
  const ChildResult threeD = runChild(END_PROBE, {"maps3d"});
  EXPECT_EQ(threeD.status, 0) << threeD.err;
  EXPECT_NE(threeD.out.find("rasterizer mapped: yes\n"), std::string::npos) << threeD.out;
}

// Without a usable rasterizer library the program says why once and goes on; 3D draws nothing.
TEST(RasterizerLoading, AMissingLibraryIsNamedAndTheProgramGoesOn) {
  TemporaryDirectory folder;
  ASSERT_FALSE(folder.path().empty());
  // An empty file in its place: the loader finds it first and cannot load it.
  for (const char* name : {"libOSMesa.so.8", "libOSMesa.so"}) std::ofstream(folder.path() + "/" + name).flush();
  const ChildResult result = runChild(END_PROBE, {"end"}, {"LD_LIBRARY_PATH=" + folder.path()});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_NE(result.out.find("3D drawn\n"), std::string::npos) << result.out;
  const std::string message = "3D drawing is off: the OSMesa library could not be loaded";
  const size_t first = result.err.find(message);
  EXPECT_NE(first, std::string::npos) << result.err;
  EXPECT_EQ(result.err.find(message, first + 1), std::string::npos) << "said once\n" << result.err;
}

}  // namespace
