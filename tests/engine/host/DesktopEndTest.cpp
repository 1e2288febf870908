// How a desktop program started through its engine options ends: the exit status that tells a
// runtime error from a normal end, and the replay options' folders (a script that is a folder, a
// dump folder that is missing or cannot be written). Each run is a whole child process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace {

namespace fs = std::filesystem;

size_t countOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

ChildResult runProbe(const std::vector<std::string>& arguments, const std::string& scenario = "") {
  std::vector<std::string> environment;
  if (!scenario.empty()) environment.push_back("PROBE_SCENARIO=" + scenario);
  return runChild(OPTIONS_PROBE, arguments, environment);
}

struct StatusCase {
  const char* scenario;
  int status;
  const char* err;
};

void PrintTo(const StatusCase& c, std::ostream* out) { *out << c.scenario; }

class DesktopExitStatus : public testing::TestWithParam<StatusCase> {};

TEST_P(DesktopExitStatus, IsZeroOnlyAfterANormalEnd) {
  const StatusCase& c = GetParam();
  const ChildResult result = runProbe({"--headless", "--max-frames", "5"}, c.scenario);
  EXPECT_EQ(result.status, c.status) << result.err;
  EXPECT_EQ(result.err, c.err);
  EXPECT_EQ(countOf(result.out, "end program\n"), 1u) << result.out;
}

INSTANTIATE_TEST_SUITE_P(Ends, DesktopExitStatus,
                         testing::Values(StatusCase{"frames", 0, ""}, StatusCase{"end", 0, ""},
                                         StatusCase{"error9", 9, "runtime error 9: array index out of range\n"}),
                         [](const testing::TestParamInfo<StatusCase>& info) { return info.param.scenario; });

class ReplayFolders : public testing::Test {
 protected:
  TemporaryDirectory scratch;
  fs::path dir{scratch.path()};
};

TEST_F(ReplayFolders, AFolderGivenAsTheScriptIsRefusedBeforeStarting) {
  fs::create_directory(dir / "script");
  // The frame limit ends the program should the folder be taken for an empty script.
  const ChildResult result = runProbe({"--headless", "--max-frames", "30", "--replay", (dir / "script").string()});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("the script " + (dir / "script").string() + " is a folder"), std::string::npos)
      << result.err;
  EXPECT_EQ(result.out.find("Init OK"), std::string::npos);
}

TEST_F(ReplayFolders, AMissingDumpFolderIsMade) {
  const fs::path dumps = dir / "new" / "frames";
  const ChildResult result =
      runProbe({"--headless", "--max-frames", "4", "--dump-dir", dumps.string(), "--dump-every", "2"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(fs::is_regular_file(dumps / "frame-000002.bmp")) << result.err;
  EXPECT_TRUE(fs::is_regular_file(dumps / "frame-000004.bmp")) << result.err;
}

TEST_F(ReplayFolders, ADumpFolderThatCannotBeMadeEndsBeforeStarting) {
  std::ofstream(dir / "file") << "not a folder";
  const fs::path dumps = dir / "file" / "frames";
  const ChildResult result =
      runProbe({"--headless", "--max-frames", "4", "--dump-dir", dumps.string(), "--dump-every", "1"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("cannot write frames to " + dumps.string() + ": "), std::string::npos) << result.err;
  EXPECT_EQ(result.out.find("Init OK"), std::string::npos);
}

// A frame file that cannot be made (its name is taken by a folder here; a full disk does the
// same) ends the run at that frame, once, through the end sequence, with status 2.
TEST_F(ReplayFolders, AFrameThatCannotBeWrittenEndsTheRunWithStatus2) {
  const fs::path dumps = dir / "frames";
  fs::create_directories(dumps / "frame-000003.bmp");
  const ChildResult result =
      runProbe({"--headless", "--max-frames", "10", "--dump-dir", dumps.string(), "--dump-every", "1"});
  EXPECT_EQ(result.status, 2) << result.err;
  EXPECT_EQ(countOf(result.err, "cannot write"), 1u) << result.err;
  EXPECT_NE(result.err.find((dumps / "frame-000003.bmp").string()), std::string::npos) << result.err;
  EXPECT_EQ(countOf(result.out, "end program\n"), 1u) << result.out;
  EXPECT_TRUE(fs::is_regular_file(dumps / "frame-000002.bmp"));
  EXPECT_FALSE(fs::exists(dumps / "frame-000004.bmp"));
}

}  // namespace
