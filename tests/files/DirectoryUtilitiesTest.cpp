// Wildcard matching, directory listings and the whole-file utilities.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "commands/files/DirectoryCommands.h"
#include "files/DirectoryUtilities.h"
#include "support/CaseName.h"
#include "tests/files/ScratchDirectory.h"

namespace {

// One wildcard test: the pattern, the name it is tried against, and whether matchesWildcard must
// accept it.
struct WildcardCase {
  const char* pattern;
  const char* name;
  bool matches;
};

class Wildcard : public testing::TestWithParam<WildcardCase> {};

TEST_P(Wildcard, MatchesWholeNames) {
  EXPECT_EQ(matchesWildcard(GetParam().name, GetParam().pattern), GetParam().matches);
}

// The cases show the rules: matching is whole-name and ignores case ("*.bmp" takes "B.BMP" but not
// "a.bmp.txt"), a star may take dots ("x.bmp.bmp" matches, the star taking "x.bmp"), '?' takes
// exactly one character but never a dot ("a?c" fails on "a.c" and "ac"), and an empty pattern
// matches nothing.
INSTANTIATE_TEST_SUITE_P(Cases, Wildcard,
                         testing::Values(WildcardCase{"*.bmp", "a.bmp", true}, WildcardCase{"*.bmp", "B.BMP", true},
                                         WildcardCase{"*.bmp", "c.txt", false},
                                         WildcardCase{"*.bmp", "a.bmp.txt", false},
                                         WildcardCase{"*.bmp", "x.bmp.bmp", true}, WildcardCase{"a?c", "abc", true},
                                         WildcardCase{"a?c", "aXc", true}, WildcardCase{"a?c", "a.c", false},
                                         WildcardCase{"a?c", "ac", false}, WildcardCase{"a?c", "abcd", false},
                                         WildcardCase{"*", ".hidden", true}, WildcardCase{"*", "x", true},
                                         WildcardCase{"**a**", "bab", true}, WildcardCase{"a*", "a", true},
                                         WildcardCase{"a*b*c", "aXbYbZc", true}, WildcardCase{"a*b*c", "aXbYcZ", false},
                                         WildcardCase{"*ab", "aab", true}, WildcardCase{"*aab", "aaab", true},
                                         WildcardCase{"abc", "ABC", true}, WildcardCase{"ab", "abc", false},
                                         WildcardCase{"", "a", false}, WildcardCase{"?", "", false},
                                         WildcardCase{"*?", "a", true}, WildcardCase{"*?", ".", false}),
                         [](const testing::TestParamInfo<WildcardCase>& info) {
                           // Each test is named from its pattern and name, so a failing case shows
                           // the pair it tried.
                           return testsupport::caseNameOf(info.param.pattern, "_on_", info.param.name);
                         });

class DirectoryTest : public ScratchDirectory {};

// Expects directories (including "." and "..") to be listed whatever the pattern, and only the
// files that match it.
TEST_F(DirectoryTest, ListingPutsDirectoriesFirstAndFiltersFiles) {
  for (const char* name : {"a.bmp", "B.BMP", "c.txt"}) writeFile(name, "x");
  std::filesystem::create_directory("gfx");
  StringArray names;
  // The result packs both counts, directories times 65536 plus files: 3 directories (".", "..",
  // "gfx") and 2 matching files give 196610.
  EXPECT_EQ(cmdListDirectory("*.bmp", names), 3 * 65536 + 2);
  ASSERT_EQ(names.bounds(0), 5);
  std::vector<std::string> directories;
  std::vector<std::string> files;
  // Directories fill slots 0 to 2 and files slots 3 and 4; order within each group is not fixed,
  // so both groups are sorted before comparing.
  for (int i = 0; i < 3; ++i) directories.push_back(names.element(i).cStr());
  for (int i = 3; i < 5; ++i) files.push_back(names.element(i).cStr());
  std::sort(directories.begin(), directories.end());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(directories, (std::vector<std::string>{".", "..", "gfx"}));
  EXPECT_EQ(files, (std::vector<std::string>{"B.BMP", "a.bmp"}));

  EXPECT_EQ(cmdListDirectory("", names), 3 * 65536);  // an empty pattern lists directories only
  EXPECT_EQ(names.bounds(0), 3);
}

// A missing file and an empty one both report size 0, so only cmdFileExists tells them apart; both
// lookups find "Seven.bin" under any case.
TEST_F(DirectoryTest, FileSizeAndExistence) {
  writeFile("empty.bin", "");
  writeFile("Seven.bin", "1234567");
  EXPECT_EQ(cmdFileSize("missing.bin"), 0);
  EXPECT_EQ(cmdFileSize("empty.bin"), 0);
  EXPECT_EQ(cmdFileSize("SEVEN.BIN"), 7);
  EXPECT_EQ(cmdFileExists("missing.bin"), 0);
  EXPECT_EQ(cmdFileExists("empty.bin"), 1);
  EXPECT_EQ(cmdFileExists("seven.bin"), 1);
}

// The sizes sit on either side of 4096, and the old destination is longer than the small sources,
// so leftover bytes or a short copy would change the result.
TEST_F(DirectoryTest, CopyOverwritesAndCopiesEverySize) {
  for (size_t size : {size_t{0}, size_t{1}, size_t{4096}, size_t{4097}, size_t{20000}}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    // Multiplying by 7 makes neighbouring bytes differ, so a shifted or repeated block shows up.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7);
    writeFile("source.bin", bytes);
    writeFile("dest.bin", "old contents that are longer than some sources");
    cmdCopyFile("SOURCE.BIN", "dest.bin");
    EXPECT_EQ(readFile("dest.bin"), bytes);
  }
  // A source that cannot be found must not create the destination.
  cmdCopyFile("missing.bin", "never.bin");
  EXPECT_FALSE(exists("never.bin"));
}

// The second copy names the same file in other case: it must resolve to keep.txt, leave its text
// whole and create no separate KEEP.TXT.
TEST_F(DirectoryTest, CopyOntoItselfKeepsTheFile) {
  writeFile("keep.txt", "precious");
  cmdCopyFile("keep.txt", "keep.txt");
  EXPECT_EQ(readFile("keep.txt"), "precious");
  cmdCopyFile("keep.txt", "KEEP.TXT");
  EXPECT_EQ(readFile("keep.txt"), "precious");
  EXPECT_FALSE(exists("KEEP.TXT"));
}

TEST_F(DirectoryTest, ReadErrorHalfwayLeavesNoDestination) {
  // A directory opens for reading and reports a size, but every read of it fails.
  std::filesystem::create_directory("dir");
  // Without a reported size the copy may never attempt a read, so the failing-read path would go
  // untested.
  if (cmdFileSize("dir") == 0) GTEST_SKIP() << "this file system gives directories no size";
  cmdCopyFile("dir", "copy.bin");
  EXPECT_FALSE(exists("copy.bin"));
}

// Deletion returns 0 on success and -1 on failure; a directory with contents is refused, an empty
// one removed.
TEST_F(DirectoryTest, DeleteIsDirectoryAndCurrentDirectory) {
  writeFile("file.txt", "x");
  std::filesystem::create_directories("full/inner");
  std::filesystem::create_directory("empty");
  EXPECT_EQ(cmdIsDirectory("file.txt"), 0);
  EXPECT_EQ(cmdIsDirectory("missing"), 0);
  EXPECT_EQ(cmdIsDirectory("full"), 1);
  EXPECT_EQ(cmdDeleteFile("FILE.TXT"), -1);  // deletion does not search for case variants
  EXPECT_EQ(cmdDeleteFile("file.txt"), 0);
  EXPECT_EQ(cmdDeleteFile("full"), -1);
  EXPECT_EQ(cmdDeleteFile("empty"), 0);
  EXPECT_FALSE(exists("empty"));

  // Directory names end in "/", and the file-system root is just "/", not "//".
  EXPECT_EQ(cmdGetCurrentDir().cStr(), root.string() + "/");
  EXPECT_EQ(cmdSetCurrentDir("full/inner"), 1);
  EXPECT_EQ(cmdGetCurrentDir().cStr(), root.string() + "/full/inner/");
  EXPECT_EQ(cmdSetCurrentDir("missing"), 0);
  EXPECT_EQ(cmdSetCurrentDir("/"), 1);
  EXPECT_STREQ(cmdGetCurrentDir().cStr(), "/");
}

}  // namespace

namespace {

// One input set for chooseSaveFolder: nullptr stands for an unset variable, and an expected folder
// of "" means the program folder.
struct SaveFolderCase {
  const char* name;
  const char* game;
  bool writable;
  const char* xdgDataHome;
  const char* home;
  const char* folder;
};

class SaveFolderChoice : public testing::TestWithParam<SaveFolderCase> {};

TEST_P(SaveFolderChoice, ProgramFolderFirstThenTheUsersDataFolder) {
  const SaveFolderCase& c = GetParam();
  EXPECT_EQ(chooseSaveFolder(c.game, c.writable, c.xdgDataHome, c.home), c.folder);
}

// Example: with the program folder read-only, XDG_DATA_HOME unset and HOME "/home/ann", "pairly"
// gives "/home/ann/.local/share/pairly/". A relative or empty XDG_DATA_HOME is skipped, a missing
// or relative HOME gives "", and so does any game name holding a slash, "..", or nothing.
const SaveFolderCase kSaveFolderCases[] = {
    {"WritableProgramFolder", "pairly", true, "/data", "/home/ann", ""},
    {"XdgDataHome", "pairly", false, "/data", "/home/ann", "/data/pairly/"},
    {"XdgDataHomeWithTrailingSlash", "pairly", false, "/data/", "/home/ann", "/data/pairly/"},
    {"HomeWhenXdgUnset", "pairly", false, nullptr, "/home/ann", "/home/ann/.local/share/pairly/"},
    {"RelativeXdgIsIgnored", "pairly", false, "data", "/home/ann", "/home/ann/.local/share/pairly/"},
    {"EmptyXdgIsIgnored", "pairly", false, "", "/home/ann", "/home/ann/.local/share/pairly/"},
    {"NoHomeAtAll", "pairly", false, nullptr, nullptr, ""},
    {"RelativeHome", "pairly", false, nullptr, "ann", ""},
    {"NameWithSlash", "../etc", false, "/data", "/home/ann", ""},
    {"DotDotName", "..", false, "/data", "/home/ann", ""},
    {"EmptyName", "", false, "/data", "/home/ann", ""},
};

INSTANTIATE_TEST_SUITE_P(Table, SaveFolderChoice, testing::ValuesIn(kSaveFolderCases),
                         [](const testing::TestParamInfo<SaveFolderCase>& info) { return info.param.name; });

// Points XDG_DATA_HOME into the scratch root at share/deep, which does not exist yet, so
// makeSaveFolder has to create the missing parents too.
class SaveFolderTest : public ScratchDirectory {
 protected:
  void SetUp() override {
    ScratchDirectory::SetUp();
    const char* old = std::getenv("XDG_DATA_HOME");
    // The optional separates an unset variable from an empty one, so TearDown can put back exactly
    // what was there.
    previousXdg = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
    setenv("XDG_DATA_HOME", (root / "share" / "deep").c_str(), 1);
  }
  void TearDown() override {
    // Restoring the environment keeps this value from leaking into later tests in the same
    // process.
    if (previousXdg) {
      setenv("XDG_DATA_HOME", previousXdg->c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
    ScratchDirectory::TearDown();
  }
  std::optional<std::string> previousXdg;
};

TEST_F(SaveFolderTest, AReadOnlyProgramFolderSavesInTheCreatedDataFolder) {
  const std::string folder = makeSaveFolder("pairly", false);
  // The returned folder ends in "/", like the chosen folders in the table.
  EXPECT_EQ(folder, (root / "share" / "deep" / "pairly").string() + "/");
  EXPECT_TRUE(isDirectory(folder.c_str()));
  EXPECT_EQ(makeSaveFolder("pairly", false), folder);  // a second call finds it there
  // A file in the way of the folder: nothing to save into, the program folder is the answer.
  writeFile((root / "share" / "deep" / "blocked").string(), "x");
  EXPECT_EQ(makeSaveFolder("blocked", false), "");
}

// With the program folder writable the answer is "", and nothing is created under XDG_DATA_HOME.
TEST_F(SaveFolderTest, AWritableProgramFolderIsUsedAsItIs) {
  EXPECT_STREQ(cmdSaveFolder("pairly").cStr(), "");
  EXPECT_FALSE(exists("share"));
}

}  // namespace
