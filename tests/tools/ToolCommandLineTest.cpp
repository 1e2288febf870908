// packfile, objconvert and the terminal examples as a game maker runs them: --help answers the usage
// on standard output with status 0, a mistaken command line the usage on standard error with status
// 2, and a plain use still works.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace {

struct CommandLineCase {
  const char* name;
  const char* program;
  std::vector<std::string> arguments;
  int status;
  const char* stdoutHas;  // null: standard output stays empty
  const char* stderrHas;  // null: standard error stays empty
};

const CommandLineCase kCases[] = {
    {"PackfileHelp", PACKFILE_PROGRAM, {"--help"}, 0, "usage: packfile create", nullptr},
    {"PackfileShortHelp", PACKFILE_PROGRAM, {"-h"}, 0, "usage: packfile create", nullptr},
    {"PackfileHelpAfterACommand", PACKFILE_PROGRAM, {"create", "--help"}, 0, "packfile list PACK", nullptr},
    {"PackfileNothing", PACKFILE_PROGRAM, {}, 2, nullptr, "usage: packfile create"},
    {"PackfileUnknownOption", PACKFILE_PROGRAM, {"--verbose"}, 2, nullptr, "unknown option --verbose"},
    {"PackfileUnknownOptionOfCreate",
     PACKFILE_PROGRAM,
     {"create", "--form-end", "out.pak", "a.bmp"},
     2,
     nullptr,
     "unknown option --form-end"},
    {"PackfileUnknownCommand", PACKFILE_PROGRAM, {"extract", "a.pak"}, 2, nullptr, "unknown command extract"},
    {"PackfileListWithoutPack", PACKFILE_PROGRAM, {"list"}, 2, nullptr, "usage: packfile create"},
    {"ObjconvertHelp", OBJCONVERT_PROGRAM, {"--help"}, 0, "usage: objconvert input.obj", nullptr},
    {"ObjconvertHelpAmongFiles", OBJCONVERT_PROGRAM, {"a.obj", "b.ddd", "-h"}, 0, "--no-flip-v", nullptr},
    {"ObjconvertNothing", OBJCONVERT_PROGRAM, {}, 2, nullptr, "usage: objconvert input.obj"},
    {"ObjconvertUnknownOption",
     OBJCONVERT_PROGRAM,
     {"a.obj", "b.ddd", "--color", "FF0000"},
     2,
     nullptr,
     "unknown option --color"},
    {"ObjconvertUnknownOptionFirst",
     OBJCONVERT_PROGRAM,
     {"--flip", "a.obj", "b.ddd"},
     2,
     nullptr,
     "unknown option --flip"},
    {"ObjconvertColourNotHex", OBJCONVERT_PROGRAM, {"a.obj", "b.ddd", "--colour", "red"}, 2, nullptr, "six hex digits"},
    {"ObjconvertColourMissing", OBJCONVERT_PROGRAM, {"a.obj", "b.ddd", "--colour"}, 2, nullptr, "six hex digits"},
    {"ObjconvertThreeFiles", OBJCONVERT_PROGRAM, {"a.obj", "b.ddd", "c.ddd"}, 2, nullptr, "one file name too many"},
    // Before it knew --help, sound-demo took it for its folder and started playing.
    {"SoundDemoHelp", SOUND_DEMO_PROGRAM, {"--help"}, 0, "usage: sound-demo [DIR]", nullptr},
    {"SoundDemoUnknownOption", SOUND_DEMO_PROGRAM, {"--loud"}, 2, nullptr, "usage: sound-demo [DIR]"},
    {"NetChatHelp", NET_CHAT_PROGRAM, {"--help"}, 0, "usage: net-chat host NAME", nullptr},
    {"NetChatMistake", NET_CHAT_PROGRAM, {"serve", "me"}, 2, nullptr, "usage: net-chat host NAME"},
};

class ToolCommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(ToolCommandLine, AnswersWithItsStatusAndUsage) {
  const CommandLineCase& c = GetParam();
  // In a folder of its own, so that a case that wrongly ran would leave its files there, not here.
  TemporaryDirectory folder;
  const ChildResult result = runChild(c.program, c.arguments, {}, folder.path());
  EXPECT_EQ(result.status, c.status) << result.out << result.err;
  if (c.stdoutHas != nullptr) {
    EXPECT_NE(result.out.find(c.stdoutHas), std::string::npos) << result.out;
  } else {
    EXPECT_EQ(result.out, "");
  }
  if (c.stderrHas != nullptr) {
    EXPECT_NE(result.err.find(c.stderrHas), std::string::npos) << result.err;
  } else {
    EXPECT_EQ(result.err, "");
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "a mistaken or --help run wrote a file";
}

INSTANTIATE_TEST_SUITE_P(Cases, ToolCommandLine, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The options still do their work: a pack made and listed, a triangle converted with a colour.
TEST(ToolCommandLinePlainUse, PackAndConvertStillWork) {
  TemporaryDirectory folder;
  std::ofstream(folder.path() + "/note.txt") << "hello";
  std::ofstream(folder.path() + "/tri.obj") << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";

  const ChildResult made =
      runChild(PACKFILE_PROGRAM, {"create", "--from-end", "data.pak", "note.txt"}, {}, folder.path());
  EXPECT_EQ(made.status, 0) << made.err;
  const ChildResult listed = runChild(PACKFILE_PROGRAM, {"list", "data.pak"}, {}, folder.path());
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.out.find("note.txt"), std::string::npos) << listed.out;

  const ChildResult converted =
      runChild(OBJCONVERT_PROGRAM, {"tri.obj", "--colour", "FF8000", "tri.ddd"}, {}, folder.path());
  EXPECT_EQ(converted.status, 0) << converted.err;
  EXPECT_NE(converted.out.find("1 triangles"), std::string::npos) << converted.out;
  EXPECT_TRUE(std::filesystem::exists(folder.path() + "/tri.ddd"));
}

// The 2D tour passes its fade picture through a temporary folder; it used to leave one behind in
// /tmp on every run.
TEST(ToolCommandLinePlainUse, TheTwoDimensionalTourLeavesNoTemporaryFolder) {
  const auto toursFolders = [] {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("/tmp")) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("gfx2d-demo-")) names.insert(name);
    }
    return names;
  };
  const std::set<std::string> before = toursFolders();
  TemporaryDirectory temporary;
  TemporaryDirectory work;
  const ChildResult tour =
      runChild(GFX2D_DEMO_PROGRAM, {"--headless", "--seconds", "2"}, {"TMPDIR=" + temporary.path()}, work.path());
  EXPECT_EQ(tour.status, 0) << tour.err;
  EXPECT_TRUE(std::filesystem::is_empty(temporary.path())) << "the tour left its folder behind";
  EXPECT_EQ(toursFolders(), before) << "the tour left a folder in /tmp";
}

}  // namespace
