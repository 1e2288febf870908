// pathfind-demo: the path command on a small map in the terminal. The goal is a cursor moved with
// keys read from standard input; after every key the map is drawn again with the route.
//
// Keys: w a s d move the goal, W A S D move it five cells, + and - change the heuristic weight by
// 0.1, r puts the goal back, q quits; end of input quits too. On a terminal each key acts at once
// (raw mode); piped input works the same, so a session can be scripted.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "examples/common/RawTerminal.h"
#include "pathfind/PathfindCommands.h"

namespace {

// '#' is a wall; a digit is the cost of stepping onto the cell.
// clang-format off
const char* const kTerrain[] = {
    "1111111111111111111#11111111111111111111111111",
    "1111111111111111111#11111111111111111111111111",
    "1111###########1111#11111111199999999911111111",
    "1111111111111111111111111111199999999911111111",
    "1111111111111111111#11111111199999999911111111",
    "1111555555511111111#11111111111111111111111111",
    "1111555555511111111#########1111111111#######1",
    "1111555555511111111111111111111111111#11111111",
    "1111111111111111111111111111111111111#11111111",
    "##########1111####################111#11111111",
    "1111111111111111111111111111111111111#11111111",
    "1111111111111111111111111111111111111#11111111",
    "1111111111117777777777771111111111111111111111",
    "1111111111117777777777771111111111111111111111",
    "1111111111111111111111111111111##########11111",
    "1111111111111111111111111111111111111111#11111",
    "1111111111111111111111111111111111111111#11111",
    "1111111111111111111111111111111111111111#11111",
};
// clang-format on

struct Demo {
  NumberArray map;
  int width = 0;
  int height = 0;
  int startX = 1;
  int startY = 1;
  int goalX = 0;
  int goalY = 0;
  double weight = 0.5;

  void load() {
    height = static_cast<int>(std::size(kTerrain));
    width = static_cast<int>(std::string(kTerrain[0]).size());
    map.dimension(width, height);
    for (int y = 0; y < height; ++y) {
      const std::string row = kTerrain[y];
      for (int x = 0; x < width && x < static_cast<int>(row.size()); ++x)
        map.at(x, y) = row[x] == '#' ? 0.0 : row[x] - '0';
    }
    resetGoal();
  }

  void resetGoal() {
    goalX = width - 2;
    goalY = height - 2;
  }

  void moveGoal(int dx, int dy) {
    goalX = std::min(std::max(goalX + dx, 0), width - 1);
    goalY = std::min(std::max(goalY + dy, 0), height - 1);
  }

  void draw() {
    NumberArray path;
    const int length = static_cast<int>(cmdFindPath(map, path, weight, startX, startY, goalX, goalY));
    std::vector<std::string> picture(height, std::string(width, ' '));
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const double cost = map.at(x, y);
        picture[y][x] = cost <= 0 ? '#' : cost >= 7 ? '~' : cost >= 4 ? ':' : '.';
      }
    }
    double cost = 0;
    for (int row = 0; row < length; ++row) {
      const int x = static_cast<int>(path.at(row, 0));
      const int y = static_cast<int>(path.at(row, 1));
      picture[y][x] = '*';
      if (row > 0) cost += map.at(x, y);
    }
    picture[startY][startX] = 'S';
    picture[goalY][goalX] = 'G';

    if (isatty(STDOUT_FILENO)) std::printf("\x1b[H\x1b[2J");  // redraw in place
    std::printf("+%s+\n", std::string(width, '-').c_str());
    for (const std::string& line : picture) std::printf("|%s|\n", line.c_str());
    std::printf("+%s+\n", std::string(width, '-').c_str());
    if (length > 0)
      std::printf("goal (%d, %d)  weight %.1f  path of %d cells, map cost %.0f\n", goalX, goalY, weight, length, cost);
    else
      std::printf("goal (%d, %d)  weight %.1f  no path\n", goalX, goalY, weight);
    std::printf(". cost 1-3  : 4-6  ~ 7-9  # wall   keys: wasd (WASD x5) + - r q\n");
    std::fflush(stdout);
  }

  enum class Outcome { kRedraw, kIgnore, kQuit };

  // Applies one key.
  Outcome apply(int key) {
    struct Move {
      char key;
      int dx, dy;
    };
    static constexpr Move kMoves[] = {{'w', 0, -1}, {'s', 0, 1}, {'a', -1, 0}, {'d', 1, 0},
                                      {'W', 0, -5}, {'S', 0, 5}, {'A', -5, 0}, {'D', 5, 0}};
    for (const Move& move : kMoves) {
      if (key != move.key) continue;
      moveGoal(move.dx, move.dy);
      return Outcome::kRedraw;
    }
    if (key == '+')
      weight = std::min(weight + 0.1, 1.0);
    else if (key == '-')
      weight = std::max(weight - 0.1, 0.0);
    else if (key == 'r')
      resetGoal();
    else
      return key == 'q' ? Outcome::kQuit : Outcome::kIgnore;
    return Outcome::kRedraw;
  }
};

}  // namespace

int main() {
  RawTerminal terminal;
  Demo demo;
  demo.load();
  demo.draw();
  for (int key = std::getchar(); key != EOF; key = std::getchar()) {
    const Demo::Outcome outcome = demo.apply(key);
    if (outcome == Demo::Outcome::kQuit) break;
    if (outcome == Demo::Outcome::kRedraw) demo.draw();
  }
  return 0;
}
