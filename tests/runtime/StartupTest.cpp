// Start-up and the end sequence, run as whole child processes: the exact standard-output lines,
// the exit status, runtime errors, the command line, the program directory and the menu-program
// attempts.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "runtime/EngineMain.h"
#include "runtime/Startup.h"
#include "support/ChildProcess.h"

namespace {

// Start-up opens the mixer. The children use SDL's silent dummy audio driver, so that neither a
// sound card nor the sound library's complaints about a missing one (on standard error) take part.
[[maybe_unused]] const bool kDummyAudio = setenv("SDL_AUDIODRIVER", "dummy", 1) == 0;

// Start-up looks for the font sheet "smalfont.bmp", which these tests do not provide; the file
// layer's lines about that search are not what they check.
std::string withoutFontSearch(const std::string& out) {
  std::string kept;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    end = end == std::string::npos ? out.size() : end + 1;
    const std::string line = out.substr(start, end - start);
    if (line.find("smalfont.bmp") == std::string::npos) kept += line;
    start = end;
  }
  return kept;
}

struct EndCase {
  const char* scenario;
  const char* out;
  const char* err;
  int status;
};

std::ostream& operator<<(std::ostream& os, const EndCase& c) { return os << c.scenario; }

class EndSequence : public testing::TestWithParam<EndCase> {};

TEST_P(EndSequence, WritesTheLinesOnceAndExits) {
  const EndCase& c = GetParam();
  const ChildResult child = runChild(STARTUP_PROBE, {c.scenario});
  EXPECT_EQ(withoutFontSearch(child.out), c.out);
  EXPECT_EQ(child.err, c.err);
  EXPECT_EQ(child.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, EndSequence,
    testing::Values(
        EndCase{"return", "Init OK\ngame ran\nmain routine returned\nend program\n", "", 0},
        EndCase{"end", "Init OK\nend program\n", "", 0},
        EndCase{"error9", "Init OK\nend program\n", "runtime error 9: array index out of range\n", 0},
        EndCase{"error8", "Init OK\nend program\n", "runtime error 8: array used before it was dimensioned\n", 0},
        // Leaving through exit() runs the end sequence from the exit handler, once, and keeps
        // the status the program asked for.
        EndCase{"exit", "Init OK\nend program\n", "", 3},
        EndCase{"early", "Init OK\nend program\n", "start-up failed: the display could not be opened\n", 1}),
    [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.scenario); });

TEST(CommandLine, EveryArgumentIsFollowedByOneSpace) {
  char* arguments[] = {const_cast<char*>("./prog"), const_cast<char*>("a"), const_cast<char*>("b")};
  EXPECT_STREQ(buildCommandLine(3, arguments).cStr(), "./prog a b ");
  EXPECT_STREQ(buildCommandLine(0, arguments).cStr(), "");
}

TEST(CommandLine, TheGameSeesTheWholeLine) {
  const ChildResult child = runChild(STARTUP_PROBE, {"commandline", "a", "", "b c"});
  EXPECT_EQ(withoutFontSearch(child.out),
            std::string("Init OK\n[") + STARTUP_PROBE + " commandline a  b c ]\nmain routine returned\nend program\n");
}

struct DirectoryCase {
  const char* path;
  const char* directory;
};

TEST(ProgramDirectory, CutsAtTheLastSeparatorAfterTheFirstCharacter) {
  const DirectoryCase cases[] = {
      {"/usr/games/pairly/pairly", "/usr/games/pairly"},
      {"/pairly", "/pairly"},  // the root's separator is never cut
      {"/a/b", "/a"},
      {"C:\\games\\pairly.gpe", "C:\\games"},
      {"mixed/dir\\prog", "mixed/dir"},
      {"noseparator", "noseparator"},
      {"", ""},
  };
  for (const DirectoryCase& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_STREQ(programDirectoryFromPath(c.path).cStr(), c.directory);
  }
}

void writeFile(const std::string& path, const std::string& text, mode_t mode = 0644) {
  std::ofstream(path) << text;
  chmod(path.c_str(), mode);
}

TEST(ProgramDirectory, StartUpChangesIntoTheDirectoryOfTheStartPath) {
  TemporaryDirectory directory;
  writeFile(directory.path() + "/pairly", "");
  const ChildResult child = runChild(STARTUP_PROBE, {"directory"}, {"_=" + directory.path() + "/pairly"});
  EXPECT_NE(child.out.find("directory [" + directory.path() + "]\ncwd [" + directory.path() + "]\n"), std::string::npos)
      << child.out;
}

TEST(ProgramDirectory, WithoutTheStartPathTheStartingDirectoryStays) {
  TemporaryDirectory directory;
  const ChildResult child = runChild(STARTUP_PROBE, {"directory"}, {}, directory.path());
  EXPECT_NE(child.out.find("directory []\ncwd [" + directory.path() + "]\n"), std::string::npos) << child.out;
}

struct MenuCase {
  std::vector<const char*> present;
  const char* started;
};

TEST(MenuProgram, TheFirstStartableMenuReplacesTheProcess) {
  const MenuCase cases[] = {
      {{"gp2xmenu.pge", "gp2xmenu.pgu", "gp2xmenu"}, "gp2xmenu.gpe"},
      {{"gp2xmenu.pgu", "gp2xmenu"}, "gp2xmenu.gpu"},
      {{"gp2xmenu"}, "gp2xmenu"},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.started);
    TemporaryDirectory directory;
    writeFile(directory.path() + "/pairly", "");
    for (const char* name : c.present) ASSERT_EQ(symlink(STARTUP_PROBE, (directory.path() + "/" + name).c_str()), 0);
    const ChildResult child = runChild(STARTUP_PROBE, {"end"}, {"_=" + directory.path() + "/pairly"});
    EXPECT_EQ(withoutFontSearch(child.out), std::string("Init OK\nend program\nmenu ") + c.started + " 0\n");
    EXPECT_EQ(child.status, 5);  // the menu program's own status: the process was replaced
  }
}

TEST(RandomSeed, AFixedSeedRepeatsAndAFreshSeedDiffers) {
  const ChildResult fixedA = runChild(STARTUP_PROBE, {"random"}, {"PROBE_SEED=1234"});
  const ChildResult fixedB = runChild(STARTUP_PROBE, {"random"}, {"PROBE_SEED=1234"});
  const ChildResult freshA = runChild(STARTUP_PROBE, {"random"});
  const ChildResult freshB = runChild(STARTUP_PROBE, {"random"});
  EXPECT_EQ(fixedA.out, fixedB.out);
  EXPECT_NE(freshA.out, freshB.out);
  EXPECT_NE(fixedA.out, freshA.out);
}

}  // namespace
