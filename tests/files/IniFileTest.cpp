// INI loading, lookups, changes and the write-back, through the commands the game uses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "commands/files/IniCommands.h"
#include "files/IniFile.h"
#include "tests/files/ScratchDirectory.h"

namespace {

// Each test starts and ends with an emptied global iniFile inside a fresh working directory, so a
// table loaded or changed by one test cannot reach the files or lookups of the next.
class IniTest : public ScratchDirectory {
 protected:
  void SetUp() override {
    ScratchDirectory::SetUp();
    iniFile.clear();
  }
  void TearDown() override {
    iniFile.clear();
    ScratchDirectory::TearDown();
  }
  // The result is copied into a std::string so that EXPECT_EQ compares text, not pointers; a
  // missing entry comes back as "NO_DATA".
  static std::string read(const char* section, const char* key) { return cmdReadIni(section, key).cStr(); }
};

// The name becomes the generated test name through the lambda passed to INSTANTIATE_TEST_SUITE_P,
// so each one must be unique and usable as an identifier.
struct LookupCase {
  const char* name;
  const char* text;
  const char* section;
  const char* key;
  const char* expected;
};

class IniLookup : public IniTest, public testing::WithParamInterface<LookupCase> {};

// Each case writes its text as t.ini in the empty working directory, loads it and looks up a
// single entry.
TEST_P(IniLookup, AnswersAsTheFileSays) {
  writeFile("t.ini", GetParam().text);
  cmdOpenIni("t.ini");
  EXPECT_EQ(read(GetParam().section, GetParam().key), GetParam().expected);
}

// In these cases, entries before any header belong to the section named by the empty string. A
// line whose key holds a space is skipped whole. Section lookup stops at the first matching
// header, so j=3 under the second [S] can never be found.
const LookupCase kLookupCases[] = {
    {"SectionAndKeyIgnoreCase", "[Karten]\nAnz=32\n", "karten", "ANZ", "32"},
    {"ValueKeepsInnerAndTrailingSpaces", "[s]\nkey = value with spaces  \n", "s", "key", "value with spaces  "},
    {"CrLfLinesLoseTheirEnds", "[s]\r\nkey=v\r\n", "s", "key", "v"},
    {"TrailingControlBytesDropped", "[s]\nkey=v\t\x01\n", "s", "key", "v"},
    {"EmptyValueIsNotLoaded", "[s]\nkey=\n", "s", "key", "NO_DATA"},
    {"BlanksOnlyValueIsNotLoaded", "[s]\nkey=   \n", "s", "key", "NO_DATA"},
    {"KeyWithSpaceIsIgnored", "[s]\nmy key=1\n", "s", "my", "NO_DATA"},
    {"HashStartsNoComment", "[s]\n#x=1\n", "s", "#x", "1"},
    {"SemicolonStartsAComment", "[s]\n;x=1\n", "s", ";x", "NO_DATA"},
    {"SemicolonLaterIsText", "[s]\nx=1 ; two\n", "s", "x", "1 ; two"},
    {"IndentedLinesCount", "  [s]\n\t x = 2\n", "s", "x", "2"},
    {"BlanksInsideBrackets", "[ Karten ]\nAnz=5\n", "Karten", "Anz", "5"},
    {"HeaderKeepsItsFirstWord", "[two words]\nk=1\n", "two", "k", "1"},
    {"EmptyHeaderKeepsTheSection", "[a]\n[]\nk=1\n", "a", "k", "1"},
    {"EntriesBeforeAnyHeader", "k=1\n[a]\nj=2\n", "", "k", "1"},
    {"EmptySectionMatchesOnlyEmpty", "k=1\n", "x", "k", "NO_DATA"},
    {"LineStartingWithEqualsHasEmptyKey", "[s]\n=v\n", "s", "", "v"},
    {"FirstOfRepeatedKeysWins", "[s]\nk=1\nk=2\n", "s", "k", "1"},
    {"FirstOfRepeatedSectionsWins", "[s]\nk=1\n[S]\nk=2\nj=3\n", "s", "j", "NO_DATA"},
    {"LineWithoutEqualsIgnored", "[s]\njustaword\n", "s", "justaword", "NO_DATA"},
    {"MissingSection", "[s]\nk=1\n", "t", "k", "NO_DATA"},
};

INSTANTIATE_TEST_SUITE_P(Cases, IniLookup, testing::ValuesIn(kLookupCases),
                         [](const testing::TestParamInfo<LookupCase>& info) { return info.param.name; });

TEST_F(IniTest, LongLineContinuesAsTheNextLine) {
  // 1023 bytes per read: the first piece ends inside the value, the rest is a line of its own.
  writeFile("t.ini", "[s]\nk=" + std::string(1021, 'v') + "tail=7\n");
  // "k=" plus 1021 bytes makes 1023, which is exactly one read, so the next read starts at
  // "tail=7" and yields a second entry.
  cmdOpenIni("t.ini");
  EXPECT_EQ(read("s", "k"), std::string(1021, 'v'));
  EXPECT_EQ(read("s", "tail"), "7");
}

TEST_F(IniTest, NothingLoadedAnswersNoData) { EXPECT_EQ(read("Karten", "Anz"), "NO_DATA"); }

// Write-back drops comments, blank lines and indentation, removes the spaces around '=', ends
// every line with CRLF and appends new sections after the existing ones.
TEST_F(IniTest, WriteBackWritesEveryChangeInFileForm) {
  writeFile("t.ini", "; settings\n[Karten]\n  Anz = 32\n\n[Other]\nx=1\n");
  cmdOpenIni("t.ini");
  cmdWriteIni("KARTEN", "anz", "16");   // replace: stored key keeps its case
  cmdWriteIni("karten", "Neu", "a b");  // append to an existing section
  cmdWriteIni("Third", "k", "v");       // append a section
  // Opening a file again is what writes the changed table back. The table is then reloaded from
  // the written text, so changed is false afterwards.
  cmdOpenIni("t.ini");
  EXPECT_EQ(readFile("t.ini"), "[Karten]\r\nAnz=16\r\nNeu=a b\r\n[Other]\r\nx=1\r\n[Third]\r\nk=v\r\n");
  EXPECT_EQ(read("third", "K"), "v");
  EXPECT_FALSE(iniFile.changed);
}

TEST_F(IniTest, DeletingAnEntryMovesTheLastIntoItsPlace) {
  writeFile("t.ini", "[s]\na=1\nb=2\nc=3\n");
  cmdOpenIni("t.ini");
  cmdWriteIni("s", "B", "");
  cmdOpenIni("t.ini");
  EXPECT_EQ(readFile("t.ini"), "[s]\r\na=1\r\nc=3\r\n");
}

// The trace runs a,b,c,d; deleting a moves d into its slot, giving d,b,c; deleting b moves c into
// its slot, giving d,c.
TEST_F(IniTest, DeletingTheLastEntryOfFour) {
  writeFile("t.ini", "[s]\na=1\nb=2\nc=3\nd=4\n");
  cmdOpenIni("t.ini");
  cmdWriteIni("s", "a", "");
  cmdWriteIni("s", "b", "");
  cmdOpenIni("t.ini");
  EXPECT_EQ(readFile("t.ini"), "[s]\r\nd=4\r\nc=3\r\n");
}

// An empty value for a missing key is stored, so the read gives "" rather than "NO_DATA". It is
// written as "k=", and the reload skips that line as empty.
TEST_F(IniTest, EmptyValueOfAMissingKeyIsWrittenAndDroppedOnReload) {
  writeFile("t.ini", "[s]\na=1\n");
  cmdOpenIni("t.ini");
  cmdWriteIni("s", "k", "");
  EXPECT_EQ(read("s", "k"), "");
  cmdOpenIni("t.ini");
  EXPECT_EQ(readFile("t.ini"), "[s]\r\na=1\r\nk=\r\n");
  EXPECT_EQ(read("s", "k"), "NO_DATA");
}

// Without an opened file, writes stay in memory only. The next open neither creates t.ini nor
// keeps them.
TEST_F(IniTest, ChangesToAnUnopenedTableAreNeverWritten) {
  cmdWriteIni("s", "k", "v");
  EXPECT_EQ(read("s", "k"), "v");
  cmdOpenIni("t.ini");
  EXPECT_FALSE(exists("t.ini"));
  EXPECT_EQ(read("s", "k"), "NO_DATA");
}

// Opening a missing file still records its name, so the later write-back creates it.
TEST_F(IniTest, OpeningAMissingFileThenWritingCreatesIt) {
  cmdOpenIni("new.ini");
  cmdWriteIni("s", "k", "v");
  cmdOpenIni("new.ini");
  EXPECT_EQ(readFile("new.ini"), "[s]\r\nk=v\r\n");
  EXPECT_EQ(read("S", "K"), "v");
}

TEST_F(IniTest, RepeatedHeadersKeepBothSections) {
  writeFile("t.ini", "[s]\na=1\n[s]\nb=2\n");
  cmdOpenIni("t.ini");
  cmdWriteIni("s", "a", "3");
  cmdOpenIni("t.ini");
  EXPECT_EQ(readFile("t.ini"), "[s]\r\na=3\r\n[s]\r\nb=2\r\n");
}

// Only [full] becomes a section, because a header with no entries adds nothing to sections.
TEST_F(IniTest, HeaderWithoutEntriesMakesNoSection) {
  writeFile("t.ini", "[empty]\n[full]\nk=1\n");
  cmdOpenIni("t.ini");
  ASSERT_EQ(iniFile.sections.size(), 1u);
  EXPECT_EQ(iniFile.sections[0].name, "full");
}

// An empty key and value delete the whole section, matched without regard to case. The last
// section moves into its slot, so a,b,c becomes c,b.
TEST_F(IniTest, DeletingASectionReachesTheFile) {
  writeFile("t.ini", "[a]\nk=1\n[b]\nk=2\n[c]\nk=3\n");
  cmdOpenIni("t.ini");
  cmdWriteIni("A", "", "");
  EXPECT_TRUE(iniFile.changed);
  EXPECT_EQ(read("a", "k"), "NO_DATA");
  cmdOpenIni("t.ini");
  EXPECT_EQ(readFile("t.ini"), "[c]\r\nk=3\r\n[b]\r\nk=2\r\n");
}

// Nothing matched, so changed stays false and the next open has nothing to write.
TEST_F(IniTest, DeletingAMissingSectionChangesNothing) {
  writeFile("t.ini", "[a]\nk=1\n");
  cmdOpenIni("t.ini");
  cmdWriteIni("zz", "", "");
  EXPECT_FALSE(iniFile.changed);
}

// The requested name is matched against the existing file without regard to case. The write-back
// goes to pairly.ini, and no upper-case file appears, not even as a link.
TEST_F(IniTest, CaseVariantOfTheNameLoadsAndWritesBackToTheSameFile) {
  writeFile("pairly.ini", "[Karten]\nAnz=32\n");
  cmdOpenIni("PAIRLY.INI");
  EXPECT_EQ(read("Karten", "Anz"), "32");
  cmdWriteIni("Karten", "Anz", "8");
  cmdOpenIni("PAIRLY.INI");
  EXPECT_EQ(readFile("pairly.ini"), "[Karten]\r\nAnz=8\r\n");
  EXPECT_FALSE(exists("PAIRLY.INI"));
}

// EXPECT_EXIT runs the block in a child process. The new value in the file after std::exit(0)
// shows the changed table was written at normal exit, with no further cmdOpenIni.
TEST_F(IniTest, ExitCleanUpWritesAChangedTable) {
  writeFile("t.ini", "[s]\nk=1\n");
  EXPECT_EXIT(
      {
        cmdOpenIni("t.ini");
        cmdWriteIni("s", "k", "2");
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(readFile("t.ini"), "[s]\r\nk=2\r\n");
}

}  // namespace
