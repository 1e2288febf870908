// Start-up and the end sequence, run as whole child processes: the exact standard-output lines,
// the exit status, runtime errors, the command line, the program directory and the menu-program
// attempts.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/EngineMain.h"
#include "engine/ProgramFile.h"
#include "engine/Startup.h"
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
        // A runtime error ends with its code as the exit status, so that it is not taken for a
        // normal end.
        EndCase{"error9", "Init OK\nend program\n", "runtime error 9: array index out of range\n", 9},
        EndCase{"error8", "Init OK\nend program\n", "runtime error 8: array used before it was dimensioned\n", 8},
        // Leaving through exit() runs the end sequence from the exit handler, once, and keeps
        // the status the program asked for.
        EndCase{"exit", "Init OK\nend program\n", "", 3},
        // The debug report: error code, error line - 1, current line, current module.
        EndCase{"debug", "Init OK\nend program\n-End On Line\n8\n11\n12\n0\n",
                "runtime error 8: array used before it was dimensioned\n", 8},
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

// A copy of the probe program at path, as a program installed somewhere else would be.
void installProbe(const std::string& path) {
  std::filesystem::copy_file(STARTUP_PROBE, path, std::filesystem::copy_options::overwrite_existing);
  chmod(path.c_str(), 0755);
}

// A font sheet of 16 x 8 cells of 10 x 12 pixels as a 24-bit BMP: a font that the built-in 8 x 8
// one cannot be mistaken for.
void writeFontSheet(const std::string& path) {
  constexpr int32_t kWidth = 160, kHeight = 96, kRowBytes = kWidth * 3;
  std::string bmp = "BM";
  auto put32 = [&bmp](uint32_t v) {
    for (int n = 0; n < 4; ++n) bmp += static_cast<char>((v >> (8 * n)) & 0xFF);
  };
  auto put16 = [&bmp](uint16_t v) {
    bmp += static_cast<char>(v & 0xFF);
    bmp += static_cast<char>(v >> 8);
  };
  put32(54 + kRowBytes * kHeight), put32(0), put32(54);
  put32(40), put32(kWidth), put32(kHeight), put16(1), put16(24), put32(0), put32(kRowBytes * kHeight);
  put32(2835), put32(2835), put32(0), put32(0);
  for (int32_t i = 0; i < kRowBytes * kHeight; ++i) bmp += static_cast<char>(i % 7 == 0 ? 0xFF : 0);
  std::ofstream(path, std::ios::binary) << bmp;
}

// However the program was started, it works in the folder of its executable file: the variable
// "_" is the path of whatever the shell ran last (timeout, xvfb-run, a launcher), or missing.
struct StartCase {
  const char* name;
  // The environment entry for "_" ("" leaves it out), with DIR standing for the program's folder.
  const char* underscore;
  // Start the program through a symbolic link in another folder.
  bool throughLink;
};

std::ostream& operator<<(std::ostream& os, const StartCase& c) { return os << c.name; }

class ProgramDirectory : public testing::TestWithParam<StartCase> {};

TEST_P(ProgramDirectory, IsTheFolderOfTheExecutableWhateverStartedIt) {
  const StartCase& c = GetParam();
  TemporaryDirectory program, elsewhere;
  const std::string executable = program.path() + "/pairly";
  installProbe(executable);
  writeFontSheet(program.path() + "/smalfont.bmp");
  std::string started = executable;
  if (c.throughLink) {
    started = elsewhere.path() + "/pairly-link";
    ASSERT_EQ(symlink(executable.c_str(), started.c_str()), 0);
  }
  std::vector<std::string> environment;
  if (c.underscore[0] != '\0') {
    std::string entry = std::string("_=") + c.underscore;
    if (const size_t at = entry.find("DIR"); at != std::string::npos) entry.replace(at, 3, elsewhere.path());
    environment.push_back(entry);
  }
  // "directory" then "font": the probe's main routine handles its first argument only, so run
  // it twice.
  const ChildResult where = runChild(started, {"directory"}, environment, elsewhere.path());
  const ChildResult font = runChild(started, {"font"}, environment, elsewhere.path());
  EXPECT_NE(where.out.find("directory [" + program.path() + "]\ncwd [" + program.path() + "]\n"), std::string::npos)
      << where.out;
  EXPECT_NE(font.out.find("font 10x12\n"), std::string::npos) << font.out;
  EXPECT_EQ(where.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Starts, ProgramDirectory,
                         testing::Values(StartCase{"WithoutUnderscore", "", false},
                                         StartCase{"UnderscoreNamesTheLauncher", "/usr/bin/timeout", false},
                                         StartCase{"UnderscoreNamesAnotherFolder", "DIR", false},
                                         StartCase{"UnderscoreNamesAMissingFile", "/no/such/program", false},
                                         StartCase{"ThroughASymbolicLink", "DIR/pairly-link", true}),
                         [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// argv[0] as the last resort where the system cannot name the executable.
TEST(ProgramFile, ArgumentZeroResolvesLikeTheShellFoundIt) {
  TemporaryDirectory directory;
  const std::string bin = directory.path() + "/bin";
  std::filesystem::create_directories(bin);
  writeFile(bin + "/game", "", 0755);
  writeFile(bin + "/data", "", 0644);  // not executable: the shell would not run it
  const std::string searchPath = "/no/such/folder::" + bin;
  const struct {
    std::string argumentZero;
    std::string file;
  } cases[] = {
      {bin + "/game", bin + "/game"},
      {bin + "/../bin/game", bin + "/game"},
      {"game", bin + "/game"},  // a bare name is looked up in the search path
      {"data", ""},
      {"missing", ""},
      {bin + "/missing", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argumentZero);
    EXPECT_EQ(std::string(programFileFromArgumentZero(c.argumentZero.c_str(), searchPath.c_str()).cStr()), c.file);
  }
  EXPECT_STREQ(programFileFromArgumentZero(nullptr, searchPath.c_str()).cStr(), "");
  EXPECT_STREQ(programFileFromArgumentZero("game", nullptr).cStr(), "");
}

#ifdef PACKFILE_TOOL
// A pack appended to the program file itself: the program, started from another folder, reads
// from it a file that is nowhere on disk (here the start-up font).
class AppendedPack : public testing::TestWithParam<bool> {};

TEST_P(AppendedPack, SuppliesTheFilesMissingBesideTheProgram) {
  const bool fromEnd = GetParam();
  TemporaryDirectory program, staging, elsewhere;
  const std::string executable = program.path() + "/pairly";
  installProbe(executable);

  // "_" names the program, so only the pack's place is in question.
  const std::vector<std::string> environment = {"_=" + executable};
  const ChildResult plain = runChild(executable, {"font"}, environment, elsewhere.path());
  EXPECT_NE(plain.out.find("font 8x8\n"), std::string::npos) << "the built-in font without the pack\n" << plain.out;

  writeFontSheet(staging.path() + "/smalfont.bmp");
  std::vector<std::string> append = {"append"};
  if (fromEnd) append.push_back("--from-end");
  append.push_back(executable);
  append.push_back(staging.path() + "/smalfont.bmp");
  const ChildResult packed = runChild(PACKFILE_TOOL, append);
  ASSERT_EQ(packed.status, 0) << packed.err;
  std::filesystem::remove(staging.path() + "/smalfont.bmp");

  const ChildResult child = runChild(executable, {"font"}, environment, elsewhere.path());
  EXPECT_NE(child.out.find("font 10x12\n"), std::string::npos) << child.out;
  EXPECT_EQ(child.status, 0) << child.err;
}

INSTANTIATE_TEST_SUITE_P(Offsets, AppendedPack, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
  return std::string(info.param ? "FromTheEnd" : "FromTheStart");
});
#endif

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
    installProbe(directory.path() + "/pairly");
    for (const char* name : c.present) ASSERT_EQ(symlink(STARTUP_PROBE, (directory.path() + "/" + name).c_str()), 0);
    const ChildResult child = runChild(directory.path() + "/pairly", {"end"});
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
