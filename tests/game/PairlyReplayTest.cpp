// Whole games of Pairly through the headless harness: the record file, the exit, standard output
// and what the dumped frames show.
//
// The scripts know the deal because the test seeds the same random generator as the harness and
// runs the game's own deal routine; the harness itself knows nothing about the game.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ReplayScriptBuilder.h"
#include "game/Pairly.h"
#include "runtime/IsaacGenerator.h"
#include "support/ChildProcess.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kSeed = 20260;

// A dumped frame or a picture of the program directory, as 0xRRGGBB values.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Reads the 24-bit bottom-up BMPs this project writes.
Picture readBmp(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<uint8_t> d((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  Picture p;
  if (d.size() < 54) return p;
  const auto le32 = [&d](size_t o) {
    return d[o] | d[o + 1] << 8 | d[o + 2] << 16 | static_cast<uint32_t>(d[o + 3]) << 24;
  };
  p.width = static_cast<int>(le32(18));
  p.height = static_cast<int>(le32(22));
  const uint32_t offset = le32(10);
  const size_t row = (static_cast<size_t>(p.width) * 3 + 3) & ~size_t{3};
  if (d.size() < offset + row * p.height) return Picture{};
  p.pixels.resize(static_cast<size_t>(p.width) * p.height);
  for (int y = 0; y < p.height; ++y) {
    const uint8_t* line = d.data() + offset + row * (p.height - 1 - y);
    for (int x = 0; x < p.width; ++x) {
      p.pixels[static_cast<size_t>(y) * p.width + x] = line[3 * x + 2] << 16 | line[3 * x + 1] << 8 | line[3 * x];
    }
  }
  return p;
}

constexpr uint32_t kKeyColour = 0xFF0080;

// A colour as it comes back from the RGB565 screen.
uint32_t through565(uint32_t c) { return c & 0xF8FCF8; }

class PairlyReplay : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pairly-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    const fs::path source = PAIRLY_PROGRAM_DIR;
    ASSERT_TRUE(fs::exists(source / "pairly.ini")) << "the artwork has not been generated";
    // The program directory without its executables.
    for (const auto& entry : fs::directory_iterator(source)) {
      const std::string name = entry.path().filename().string();
      if (name == "pairly" || name == "pairly-replay" || name == "rekord.txt") continue;
      fs::copy(entry.path(), dir / name, fs::copy_options::recursive);
    }
  }
  // PAIRLY_E2E_KEEP=1 keeps the directory with its last script, to replay or measure by hand.
  void TearDown() override {
    if (std::getenv("PAIRLY_E2E_KEEP") == nullptr) {
      fs::remove_all(dir);
    } else {
      std::printf("kept %s\n", dir.c_str());
    }
  }

  ChildResult run(const Script& script, std::vector<std::string> extra = {}) {
    const fs::path scriptPath = dir / "script.txt";
    std::ofstream(scriptPath) << script.text;
    std::vector<std::string> arguments = {"--data", dir.string(),         "--script", scriptPath.string(),
                                          "--seed", std::to_string(kSeed)};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return runChild(PAIRLY_REPLAY, arguments);
  }

  // The frame shown by the frame-th frame command of the script (the run ends right after it).
  Picture frameAt(const Script& script, int frame) {
    const fs::path dumps = dir / "dumps";
    fs::create_directories(dumps);
    const ChildResult result = run(script, {"--max-frames", std::to_string(frame), "--dump-dir", dumps.string(),
                                            "--dump-every", std::to_string(frame)});
    EXPECT_EQ(result.status, 0) << result.err;
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.bmp", frame);
    Picture picture = readBmp(dumps / name);
    EXPECT_EQ(picture.width, 320) << "no dump " << name;
    fs::remove_all(dumps);
    return picture;
  }

  void writeRecordFile(const std::string& bytes) { std::ofstream(dir / "rekord.txt", std::ios::binary) << bytes; }

  std::string recordFile() {
    std::ifstream file(dir / "rekord.txt", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  }

  // How many opaque pixels of the picture file, stretched into its own size at (x, y) the way the
  // stretch maps destination to source pixels (16.16 fixed point, truncating), differ from the frame.
  int mismatchesOf(const Picture& frame, const fs::path& sprite, int x, int y) {
    const Picture s = readBmp(dir / sprite);
    EXPECT_GT(s.width, 0) << sprite;
    if (s.width == 0) return -1;
    const int64_t stepX = 65536 / s.width, stepY = 65536 / s.height;
    int mismatches = 0;
    for (int i = 0; i < s.height && y + i < frame.height; ++i) {
      for (int j = 0; j < s.width && x + j < frame.width; ++j) {
        const uint32_t c =
            s.at(static_cast<int>((stepX * j * s.width) >> 16), static_cast<int>((stepY * i * s.height) >> 16));
        if (c != kKeyColour && through565(c) != frame.at(x + j, y + i)) ++mismatches;
      }
    }
    return mismatches;
  }

  void expectDigits(const Picture& frame, const std::string& digits, int x, int y) {
    for (int p = 0; p < 3; ++p) {
      SCOPED_TRACE("digit " + std::to_string(p + 1) + " of " + digits);
      EXPECT_EQ(mismatchesOf(frame, fs::path("bilder") / (std::string(1, digits[p]) + ".bmp"), x + 10 + 15 * p, y), 0);
    }
  }
  void expectMenuShows(const Picture& frame, const std::string& digits) { expectDigits(frame, digits, 195, 195); }

  int countLines(const std::string& text, const std::string& line) {
    int n = 0;
    for (size_t at = text.find(line + "\n"); at != std::string::npos; at = text.find(line + "\n", at + 1)) {
      if (at == 0 || text[at - 1] == '\n') ++n;
    }
    return n;
  }

  fs::path dir;
};

static int cell(int index) { return 3 + index * 47; }

TEST_F(PairlyReplay, PerfectGameSetsTheRecordAndAMismatchedGameDoesNotBeatIt) {
  const std::vector<Grid> deals = dealsFor(kSeed, 2);
  Script script;
  script.idle(kMenuSettle);
  const int firstMenu = script.frames();
  script.press("B");
  script.playPerfect(deals[0]);
  script.idle(kMenuSettle);
  const int menuAfterFirst = script.frames();
  script.press("B");
  script.playWithOneMismatch(deals[1]);
  script.idle(kMenuSettle);
  const int menuAfterSecond = script.frames();
  script.quitFromMenu();

  const ChildResult result = run(script);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(countLines(result.out, "Init OK"), 1) << result.out;
  EXPECT_EQ(countLines(result.out, "end program"), 1) << result.out;
  EXPECT_EQ(recordFile(), std::string("\x0C\x00", 2));

  {
    SCOPED_TRACE("first menu");
    expectMenuShows(frameAt(script, firstMenu), "999");
  }
  {
    SCOPED_TRACE("after the perfect game");
    expectMenuShows(frameAt(script, menuAfterFirst), "012");
  }
  {
    SCOPED_TRACE("after the game with a mismatch");
    expectMenuShows(frameAt(script, menuAfterSecond), "013");
  }
}

TEST_F(PairlyReplay, AnyFinishedGameBeatsARecordOfFFFF) {
  writeRecordFile("\xFF\xFF");
  const std::vector<Grid> deals = dealsFor(kSeed, 1);
  Script script;
  script.startGame();
  script.playWithOneMismatch(deals[0]);
  script.quitFromMenu();
  const ChildResult result = run(script);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(recordFile(), std::string("\x0D\x00", 2));
}

// Installed from a package, the program folder is not the player's to write: the record goes to the
// player's data folder instead, and the program folder stays untouched. Root may write anywhere, so
// under root the game runs as the user nobody.
TEST_F(PairlyReplay, ReadOnlyProgramFolderKeepsTheRecordInTheUsersDataFolder) {
  const std::vector<Grid> deals = dealsFor(kSeed, 1);
  Script script;
  script.startGame();
  script.playWithOneMismatch(deals[0]);
  script.quitFromMenu();
  const fs::path scriptPath = dir / "script.txt";
  std::ofstream(scriptPath) << script.text;
  char pattern[] = "/tmp/pairly-home-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path home = pattern;
  fs::permissions(home, fs::perms::all);
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);

  std::vector<std::string> arguments = {"--data", dir.string(),         "--script", scriptPath.string(),
                                        "--seed", std::to_string(kSeed)};
  std::string program = PAIRLY_REPLAY;
  if (geteuid() == 0) {
    arguments.insert(arguments.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", program});
    program = "/usr/bin/setpriv";
  }
  const ChildResult result =
      runChild(program, arguments, {"HOME=" + home.string(), "XDG_DATA_HOME=" + (home / "data").string()});
  fs::permissions(dir, fs::perms::owner_all);

  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(countLines(result.out, "end program"), 1) << result.out;
  std::ifstream saved(home / "data" / "pairly" / "rekord.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), std::istreambuf_iterator<char>()),
            std::string("\x0D\x00", 2));
  EXPECT_FALSE(fs::exists(dir / "rekord.txt"));
  fs::remove_all(home);
}

TEST_F(PairlyReplay, EmptyRecordFileEndsTheProgramWhenAGameStarts) {
  writeRecordFile("");
  Script script;
  script.startGame();
  script.idle(50);
  const ChildResult result = run(script);
  EXPECT_EQ(result.status, 3) << "runtime error 3 is the exit status (negative: ended by a signal)";
  EXPECT_NE(result.err.find("runtime error 3"), std::string::npos) << result.err;
  EXPECT_EQ(countLines(result.out, "Init OK"), 1);
  EXPECT_EQ(countLines(result.out, "end program"), 1);
  EXPECT_EQ(recordFile(), "");
}

TEST_F(PairlyReplay, LeavingAGameWithSelectWritesNothingAndTheMenuShows999) {
  const std::vector<Grid> deals = dealsFor(kSeed, 1);
  const auto cells = cellsOf(deals[0]);
  Script script;
  script.startGame();
  script.turn(cells.at(5)[0]);
  script.turn(cells.at(5)[1]);
  script.press("SELECT");
  script.idle(kMenuSettle);
  const int menu = script.frames();
  script.quitFromMenu();
  const ChildResult result = run(script);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_FALSE(fs::exists(dir / "rekord.txt"));
  expectMenuShows(frameAt(script, menu), "999");
}

TEST_F(PairlyReplay, BoardPanelAndPointerSitWhereTheGameDrawsThem) {
  const std::vector<Grid> deals = dealsFor(kSeed, 1);
  const auto cells = cellsOf(deals[0]);
  Script script;
  script.startGame();
  for (int picture = 1; picture <= 3; ++picture) {
    script.turn(cells.at(picture)[0]);
    script.turn(cells.at(picture)[1]);
  }
  // Turn one card of a fourth picture and leave the pointer on a face-down card.
  const auto faceUp = cells.at(4)[0];
  script.turn(faceUp);
  const auto pointed = cells.at(6)[0];
  script.moveTo(pointed.first, pointed.second);
  const Picture frame = frameAt(script, script.frames());

  for (int picture = 1; picture <= 3; ++picture) {
    for (const auto& [c, r] : cells.at(picture)) {
      SCOPED_TRACE("removed cell " + std::to_string(c) + "," + std::to_string(r));
      int lit = 0;
      for (int y = cell(r); y <= cell(r) + 44; ++y) {
        for (int x = cell(c); x <= cell(c) + 44; ++x) lit += frame.at(x, y) != 0 ? 1 : 0;
      }
      EXPECT_EQ(lit, 0);
    }
  }
  EXPECT_EQ(mismatchesOf(frame, "formen/bild4.bmp", cell(faceUp.first), cell(faceUp.second)), 0);
  for (int picture = 5; picture <= 12; ++picture) {
    for (const auto& [c, r] : cells.at(picture)) {
      SCOPED_TRACE("face-down cell " + std::to_string(c) + "," + std::to_string(r));
      if (std::pair(c, r) == pointed) continue;
      EXPECT_EQ(mismatchesOf(frame, "formen/rueckseite.bmp", cell(c), cell(r)), 0);
    }
  }
  EXPECT_EQ(mismatchesOf(frame, "formen/zeiger.bmp", cell(pointed.first), cell(pointed.second)), 0);

  EXPECT_EQ(mismatchesOf(frame, "bilder/versuche.bmp", 244, 3), 0);
  EXPECT_EQ(mismatchesOf(frame, "bilder/punkte.bmp", 244, 53), 0);
  EXPECT_EQ(mismatchesOf(frame, "bilder/record.bmp", 244, 103), 0);
  EXPECT_EQ(mismatchesOf(frame, "bilder/copyright.bmp", 244, 163), 0);
  expectDigits(frame, "003", 244, 28);
  expectDigits(frame, "003", 244, 78);
  expectDigits(frame, "999", 244, 128);
}

TEST_F(PairlyReplay, PointerMovesOncePerPressCancelsOppositesAndWraps) {
  Script script;
  script.startGame();
  const struct {
    const char* name;
    const char* buttons;
    int frames;
    int column;
    int row;
  } steps[] = {
      {"held right moves one cell", "RIGHT", 10, 1, 0},
      {"left and right together cancel", "LEFT RIGHT", 1, 1, 0},
      {"up and down together cancel", "UP DOWN", 1, 1, 0},
      {"left", "LEFT", 1, 0, 0},
      {"left from the first column wraps to the last", "LEFT", 1, 4, 0},
      {"up from the top row wraps to the bottom", "UP", 1, 4, 4},
      {"down from the bottom row wraps to the top", "DOWN", 1, 4, 0},
      {"a diagonal moves both ways", "DOWNLEFT", 1, 3, 1},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    script.hold(step.frames, step.buttons);
    script.idle(3);
    EXPECT_EQ(mismatchesOf(frameAt(script, script.frames()), "formen/zeiger.bmp", cell(step.column), cell(step.row)),
              0);
  }
}

TEST_F(PairlyReplay, FrameLimitEndsTheProgramNormally) {
  Script script;
  const ChildResult result = run(script, {"--max-frames", "30"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(countLines(result.out, "Init OK"), 1);
  EXPECT_EQ(countLines(result.out, "end program"), 1);
}

// The script and the dump folder are named from where the harness is started, as a user types them.
TEST_F(PairlyReplay, RelativePathsAreTakenFromTheStartingFolder) {
  const fs::path start = dir / "start";
  fs::create_directories(start / "dumps");
  std::ofstream(start / "script.txt") << "hold 10\n";
  const ChildResult result = runChild(PAIRLY_REPLAY,
                                      {"--data", dir.string(), "--script", "script.txt", "--max-frames", "10",
                                       "--dump-dir", "dumps", "--dump-every", "5"},
                                      {}, start.string());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(readBmp(start / "dumps" / "frame-000010.bmp").width, 320) << result.err;
}

TEST_F(PairlyReplay, HarnessRejectsBadScriptsAndOptionsBeforeStarting) {
  const fs::path bad = dir / "bad.txt";
  std::ofstream(bad) << "hold 3 B\nhold 2 JUMP\n";
  ChildResult result = runChild(PAIRLY_REPLAY, {"--data", dir.string(), "--script", bad.string()});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("line 2: unknown button \"JUMP\""), std::string::npos) << result.err;
  EXPECT_EQ(result.out.find("Init OK"), std::string::npos);

  const std::vector<std::vector<std::string>> mistakes = {
      {"--data", dir.string()},
      {"--data", dir.string(), "--script", bad.string(), "--seed", "-1"},
      {"--data", dir.string(), "--script", bad.string(), "--dump-dir", "/tmp"},
      {"--data", dir.string(), "--script", bad.string(), "--frames", "3"},
      {"--data", dir.string(), "--script", (dir / "missing.txt").string()},
      {"--data", (dir / "missing").string(), "--script", bad.string()},
  };
  for (const auto& arguments : mistakes) {
    result = runChild(PAIRLY_REPLAY, arguments);
    EXPECT_EQ(result.status, 2) << arguments.back();
    EXPECT_NE(result.err.find("pairly-replay: "), std::string::npos);
  }
}

// The game's own executable takes the harness options: the same script gives the same frames, byte
// for byte, and the same output as the harness program. Arguments that are not options are the
// game's (an unknown "--" option is refused, which ProgramOptions tests).
TEST_F(PairlyReplay, TheGameTakesTheHarnessOptionsAndPlaysTheSameFrames) {
  const std::vector<Grid> deals = dealsFor(kSeed, 1);
  Script script;
  script.startGame();
  script.turn(cellsOf(deals[0]).at(1)[0]);
  script.idle(5);
  const fs::path scriptPath = dir / "script.txt";
  std::ofstream(scriptPath) << script.text;
  const std::string frames = std::to_string(script.frames());
  fs::create_directories(dir / "harness");
  fs::create_directories(dir / "game");
  const ChildResult harness =
      runChild(PAIRLY_REPLAY, {"--data", dir.string(), "--script", scriptPath.string(), "--seed", std::to_string(kSeed),
                               "--max-frames", frames, "--dump-dir", (dir / "harness").string(), "--dump-every", "7"});
  const ChildResult game = runChild(
      PAIRLY, {"--headless", "--replay", scriptPath.string(), "--data", dir.string(), "--seed", std::to_string(kSeed),
               "--max-frames", frames, "--dump-dir", (dir / "game").string(), "--dump-every", "7", "a-game-argument"});
  ASSERT_EQ(harness.status, 0) << harness.err;
  ASSERT_EQ(game.status, 0) << game.err;
  EXPECT_EQ(game.out, harness.out);
  int compared = 0;
  for (const auto& entry : fs::directory_iterator(dir / "harness")) {
    const fs::path twin = dir / "game" / entry.path().filename();
    std::ifstream a(entry.path(), std::ios::binary), b(twin, std::ios::binary);
    const std::string left((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
    const std::string right((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(!left.empty() && left == right) << entry.path().filename();
    ++compared;
  }
  EXPECT_EQ(compared, script.frames() / 7);
}

// Without a display the windowed game does not fail somewhere inside start-up: it says how to run.
TEST(PairlyEntry, WithoutADisplayTheGameSaysHowToRunIt) {
  const ChildResult result = runChild(PAIRLY, {}, {"DISPLAY=:64999", "SDL_VIDEODRIVER=x11"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("pairly: there is no display"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("xvfb-run -a "), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("--headless"), std::string::npos) << result.err;
  EXPECT_EQ(result.out.find("Init OK"), std::string::npos);
}

// A mistaken engine option stops the game before it starts; the game's own arguments do not.
TEST(PairlyEntry, MistakenEngineOptionsStopTheGameBeforeItStarts) {
  const std::vector<std::vector<std::string>> mistakes = {
      {"--headless", "--seed", "many"},
      {"--headless", "--max-frames"},
      {"--headless", "--dump-dir", "/tmp"},
      {"--headless", "--replay", "/nonexistent/script.txt"},
  };
  for (const auto& arguments : mistakes) {
    const ChildResult result = runChild(PAIRLY, arguments);
    EXPECT_EQ(result.status, 2) << arguments.back();
    EXPECT_NE(result.err.find("pairly: "), std::string::npos) << result.err;
    EXPECT_EQ(result.out.find("Init OK"), std::string::npos) << arguments.back();
  }
}

// The fade into the menu ends on the whole menu picture, and from that frame on the picture stays
// behind the menu: no frame between the fade and the menu falls back to black. Both the first
// opening and the return from a game are watched, every frame dumped.
TEST_F(PairlyReplay, MenuPictureStaysFromTheLastFadeFrameOn) {
  const Picture picture = readBmp(dir / "bilder" / "menu320.bmp");
  ASSERT_EQ(picture.width, 320);
  Script script;
  script.idle(kMenuSettle);
  script.press("B", 10);
  script.press("SELECT");
  script.idle(kMenuSettle);
  const fs::path dumps = dir / "dumps";
  fs::create_directories(dumps);
  const ChildResult result =
      run(script, {"--max-frames", std::to_string(script.frames()), "--dump-dir", dumps.string(), "--dump-every", "1"});
  ASSERT_EQ(result.status, 0) << result.err;

  // Whether the menu picture fills the frame: the pointer, digits and texts cover a few per cent.
  auto showsPicture = [&](int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.bmp", frame);
    const Picture shown = readBmp(dumps / name);
    if (shown.width != picture.width || shown.height != picture.height) return false;
    size_t same = 0;
    for (size_t n = 0; n < shown.pixels.size(); ++n) same += shown.pixels[n] == through565(picture.pixels[n]);
    return same * 10 >= shown.pixels.size() * 9;
  };
  constexpr int kWatched = 10;  // menu frames after the fade, all before the script presses anything
  std::vector<int> openings;
  bool before = false;
  for (int frame = 1; frame <= script.frames(); ++frame) {
    const bool now = showsPicture(frame);
    if (now && !before) openings.push_back(frame);
    before = now;
  }
  EXPECT_EQ(openings.size(), 2u) << "the picture appeared, went and came back: a frame without it";
  for (const int first : openings) {
    for (int frame = first; frame <= first + kWatched; ++frame) EXPECT_TRUE(showsPicture(frame)) << "frame " << frame;
  }
}

}  // namespace
