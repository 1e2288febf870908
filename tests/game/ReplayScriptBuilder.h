// Replay scripts of whole Pairly games, built from the deal the seeded random generator gives:
// the end-to-end tests play them through the headless harness, and the script writer prints them
// for other runners (the browser test) to play the same buttons.
#pragma once

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/Pairly.h"
#include "runtime/IsaacGenerator.h"

// Frames to wait for the menu's fade-in (75 frames) to finish before pressing anything.
constexpr int kMenuSettle = 120;

using Grid = std::array<std::array<int, 5>, 5>;  // [column][row] picture numbers

// The deals of the first `games` games of a run with the given seed.
inline std::vector<Grid> dealsFor(uint32_t seed, int games) {
  game.cardPicture.dimension(5, 5);
  randomGenerator().seed(seed);
  std::vector<Grid> deals;
  for (int g = 0; g < games; ++g) {
    shuffleAndDeal();
    Grid grid{};
    for (int c = 0; c < 5; ++c) {
      for (int r = 0; r < 5; ++r) grid[c][r] = static_cast<int>(game.cardPicture.element(c, r));
    }
    deals.push_back(grid);
  }
  return deals;
}

// The two cells of every picture.
inline std::map<int, std::vector<std::pair<int, int>>> cellsOf(const Grid& grid) {
  std::map<int, std::vector<std::pair<int, int>>> cells;
  for (int c = 0; c < 5; ++c) {
    for (int r = 0; r < 5; ++r) {
      if (grid[c][r] != 0) cells[grid[c][r]].emplace_back(c, r);
    }
  }
  return cells;
}

// Builds a replay script, keeping count of the frames and of where the grid pointer is.
class Script {
 public:
  void hold(int frames, const std::string& buttons) {
    text += "hold " + std::to_string(frames) + " " + buttons + "\n";
    count += frames;
  }
  void idle(int frames) { hold(frames, ""); }
  // Holds the buttons for one frame, then nothing for `release` frames.
  void press(const std::string& buttons, int release = 2) {
    hold(1, buttons);
    idle(release);
  }
  void moveTo(int c, int r) {
    for (; cursorX < c; ++cursorX) press("RIGHT");
    for (; cursorX > c; --cursorX) press("LEFT");
    for (; cursorY < r; ++cursorY) press("DOWN");
    for (; cursorY > r; --cursorY) press("UP");
  }
  void turn(std::pair<int, int> cell) {
    moveTo(cell.first, cell.second);
    press("B");
  }
  void startGame() {
    idle(kMenuSettle);
    press("B");
  }
  void playPerfect(const Grid& grid) {
    for (const auto& [picture, cells] : cellsOf(grid)) {
      turn(cells[0]);
      turn(cells[1]);
    }
  }
  void playWithOneMismatch(const Grid& grid) {
    const auto cells = cellsOf(grid);
    turn(cells.at(1)[0]);
    turn(cells.at(2)[0]);
    playPerfect(grid);
  }
  void quitFromMenu() {
    idle(kMenuSettle);
    press("UP");
    press("B");
  }

  std::string text;
  int frames() const { return count; }
  int cursorX = 0;
  int cursorY = 0;

 private:
  int count = 0;
};
