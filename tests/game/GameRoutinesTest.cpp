// The game's routines that need no screen: the digit display, the deal, the record file and the
// number of card sets the menu takes from the settings file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "commands/files/IniCommands.h"
#include "commands/runtime/FrameCommands.h"
#include "files/FileChannels.h"
#include "files/IniFile.h"
#include "game/Pairly.h"
#include "runtime/IsaacGenerator.h"
#include "runtime/RuntimeError.h"
#include "support/CaseName.h"
#include "support/PausingClock.h"
#include "tests/files/ScratchDirectory.h"

namespace {

// The pause after a mismatched pair gives the processor away (the desktop sleeps, the browser gets
// its page back) instead of spinning on the clock for two seconds.
TEST(WaitSeconds, TheTwoSecondPauseSleepsInsteadOfSpinning) {
  PausingClock clock;
  setClockSource(&clock);
  frameTiming = FrameTiming{};
  resetFrameClocks();
  const Number start = cmdMillis();
  clock.reads = 0;
  waitSeconds(2);
  const Number waited = cmdMillis() - start;
  setClockSource(nullptr);
  EXPECT_GE(waited, 2000);
  EXPECT_LT(waited, 2000.01);
  EXPECT_LT(clock.reads, 2 * PausingClock::kWakeEarlyMicroseconds) << "a spin reads once a microsecond";
}

TEST(DigitSprite, GivesTheSlotOfEachOfThreeDigits) {
  const struct {
    Number value;
    Number position;
    Number slot;
  } cases[] = {{999, 1, '9'},  {0, 3, '0'},    {0, 1, '0'},    {5, 1, '0'},  {5, 3, '5'},
               {42, 1, '0'},   {42, 2, '4'},   {42, 3, '2'},   {12, 2, '1'}, {1000, 1, '1'},
               {1000, 2, '0'}, {1000, 3, '0'}, {65535, 3, '5'}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " position " + std::to_string(c.position));
    EXPECT_EQ(digitSprite(c.value, c.position), c.slot);
  }
}

class Deal : public ::testing::TestWithParam<uint32_t> {
 protected:
  void SetUp() override {
    game.cardState.dimension(5, 5);
    game.cardPicture.dimension(5, 5);
    randomGenerator().seed(GetParam());
  }
};

TEST_P(Deal, PlacesEveryPictureTwiceAroundAnEmptyCentre) {
  resetCards();
  shuffleAndDeal();
  std::map<int, int> seen;
  for (int c = 0; c <= 4; ++c) {
    for (int r = 0; r <= 4; ++r) {
      if (c == 2 && r == 2) {
        EXPECT_EQ(game.cardPicture.element(c, r), 0);
        EXPECT_EQ(game.cardState.element(c, r), 0);
        continue;
      }
      EXPECT_EQ(game.cardState.element(c, r), -1);
      ++seen[static_cast<int>(game.cardPicture.element(c, r))];
    }
  }
  ASSERT_EQ(seen.size(), 12u);
  for (const auto& [picture, count] : seen) {
    EXPECT_GE(picture, 1);
    EXPECT_LE(picture, 12);
    EXPECT_EQ(count, 2) << "picture " << picture;
  }
  EXPECT_EQ(game.deck.element(24), 0);
  // Column by column around the centre: deck entries 10 and 11 are the top of column 2, 12 and 13
  // its bottom.
  EXPECT_EQ(game.cardPicture.element(2, 1), game.deck.element(11));
  EXPECT_EQ(game.cardPicture.element(2, 3), game.deck.element(12));
  EXPECT_EQ(game.cardPicture.element(4, 4), game.deck.element(23));
}

TEST_P(Deal, DependsOnlyOnTheRandomStream) {
  shuffleAndDeal();
  NumberArray first;
  first.copyFrom(game.cardPicture);
  randomGenerator().seed(GetParam());
  shuffleAndDeal();
  for (int c = 0; c <= 4; ++c) {
    for (int r = 0; r <= 4; ++r) EXPECT_EQ(first.element(c, r), game.cardPicture.element(c, r));
  }
  // The stream goes on, so the next game gets another deal.
  shuffleAndDeal();
  int same = 0;
  for (int c = 0; c <= 4; ++c) {
    for (int r = 0; r <= 4; ++r) same += first.element(c, r) == game.cardPicture.element(c, r) ? 1 : 0;
  }
  EXPECT_LT(same, 25);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Deal, ::testing::Values(1u, 2u, 7u, 12345u, 4294967295u), testsupport::CaseName());

// Ends the child process with 100 + the runtime error code, so the parent can tell them apart.
[[noreturn]] void exitWithCode(int code) { std::_Exit(100 + code); }

class RecordFile : public ScratchDirectory {
 protected:
  void TearDown() override {
    fileChannels.closeAll();
    ScratchDirectory::TearDown();
  }
};

TEST_F(RecordFile, WritesTwoBytesAndReadsThemBack) {
  EXPECT_EQ(readRecord(), 999);
  writeRecord(40);
  EXPECT_EQ(readFile("rekord.txt"), std::string("\x28\x00", 2));
  EXPECT_EQ(readRecord(), 40);
}

// Something that is not a file under the record's name is an unreadable record: 999, no error, and
// no wait for the other end of a pipe (the alarm ends a child that hangs).
TEST_F(RecordFile, AFolderOrPipeReadsAs999) {
  std::filesystem::create_directory("rekord.txt");
  EXPECT_EXIT(
      {
        setRuntimeErrorHandler(exitWithCode);
        std::_Exit(readRecord() == 999 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  std::filesystem::remove("rekord.txt");
  ASSERT_EQ(mkfifo("rekord.txt", 0600), 0);
  EXPECT_EXIT(
      {
        alarm(10);
        setRuntimeErrorHandler(exitWithCode);
        std::_Exit(readRecord() == 999 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// With the file size limit at one byte, the two-byte write fails halfway: with SIGXFSZ ignored as
// a full disk that the program must report (runtime error 3), with its default action as a kill in
// the middle of the write. The old record stays either way, so the next game can start.
TEST_F(RecordFile, AFailedWriteKeepsTheOldRecord) {
  writeFile("rekord.txt", std::string("\x28\x00", 2));
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "killed" : "disk full");
    const auto writeLimited = [killed] {
      setRuntimeErrorHandler(exitWithCode);
      std::signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
      const rlimit limit{1, 1};
      setrlimit(RLIMIT_FSIZE, &limit);
      writeRecord(12);
      std::_Exit(0);
    };
    if (killed) {
      EXPECT_EXIT(writeLimited(), testing::KilledBySignal(SIGXFSZ), "");
    } else {
      EXPECT_EXIT(writeLimited(), testing::ExitedWithCode(100 + kChannelIoError), "");
    }
    EXPECT_EQ(readFile("rekord.txt"), std::string("\x28\x00", 2));
  }
  EXPECT_EQ(readRecord(), 40);
}

struct SetCountCase {
  const char* name;
  std::string ini;
  Number count;
};

void PrintTo(const SetCountCase& c, std::ostream* out) { *out << c.name; }

class CardSetCount : public ScratchDirectory, public testing::WithParamInterface<SetCountCase> {
 protected:
  void TearDown() override {
    iniFile.clear();
    ScratchDirectory::TearDown();
  }
};

TEST_P(CardSetCount, IsTheFilesCountWithinTheMenusBound) {
  writeFile("pairly.ini", GetParam().ini);
  cmdOpenIni("pairly.ini");
  EXPECT_EQ(cardSetCount(), GetParam().count);
}

const SetCountCase kSetCountCases[] = {
    {"AsTheFileSays", "[Karten]\nAnz=3\n1=formen\n2=natur\n3=symbole\n", 3},
    {"MissingSetKeysStillCount", "[Karten]\nAnz=5\n1=formen\n2=natur\n", 5},
    {"MissingCountIsZero", "[Karten]\n1=formen\n", 0},
    {"UpToTheBound", "[Karten]\nAnz=999\n1=formen\n", 999},
    // Beyond the bound the sets are the ones the file names, up to the last one it names.
    {"HugeCountTakesTheNamedSets", "[Karten]\nAnz=10000000\n1=formen\n2=natur\n3=symbole\n", 3},
    {"HugeCountWithAGap", "[Karten]\nAnz=1e300\n1=formen\n7=natur\n", 7},
    {"HugeCountNamingNoSet", "[Karten]\nAnz=10000000\n", 0},
    {"NamedSetsBeyondTheBoundAreNotTaken", "[Karten]\nAnz=5000\n2=formen\n1000=natur\n", 2},
    {"CountThatIsNotANumberIsZero", "[Karten]\nAnz=many\n1=formen\n", 0},
};

INSTANTIATE_TEST_SUITE_P(Settings, CardSetCount, testing::ValuesIn(kSetCountCases),
                         [](const testing::TestParamInfo<SetCountCase>& info) { return info.param.name; });

}  // namespace
