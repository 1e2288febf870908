// pathfind-demo: the path command on a small map with walls and costs, the route drawn after every
// move of the goal.
//
//   pathfind-demo                        in the terminal
//   pathfind-demo --window               in a window, played with the console's buttons
//   pathfind-demo --headless --shot FILE the window's first frame saved as a BMP, without a display
//
// Terminal keys: w a s d move the goal, W A S D move it five cells, + and - change the heuristic
// weight by 0.1, r puts the goal back, q quits; end of input quits too. On a terminal each key acts
// at once (raw mode); piped input works the same, so a session can be scripted.
//
// Window buttons (keys in brackets): the pad (arrows) moves the goal, with L (left Shift) held five
// cells; B (X) and A (Z) raise and lower the weight; START (Enter) puts the goal back; SELECT (Tab or
// Escape) quits. F11 switches to full screen, F12 saves a screenshot.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "commands/device/InputCommands.h"
#include "commands/gfx2d/FontCommands.h"
#include "commands/gfx2d/PrimitiveCommands.h"
#include "commands/gfx2d/RendererCommands.h"
#include "commands/pathfind/PathfindCommands.h"
#include "commands/runtime/FrameCommands.h"
#include "device/GpioSource.h"
#include "engine/EngineMain.h"
#include "examples/common/RawTerminal.h"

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

  void changeWeight(double delta) { weight = std::min(std::max(weight + delta, 0.0), 1.0); }

  void moveGoal(int dx, int dy) {
    goalX = std::min(std::max(goalX + dx, 0), width - 1);
    goalY = std::min(std::max(goalY + dy, 0), height - 1);
  }

  // The route to the current goal: path rows [x, y] from the start, and its cost on the map.
  struct Route {
    NumberArray path;
    int length = 0;
    double cost = 0;
  };

  Route findRoute() {
    Route route;
    route.length = static_cast<int>(cmdFindPath(map, route.path, weight, startX, startY, goalX, goalY));
    for (int row = 1; row < route.length; ++row)
      route.cost += map.element(route.path.at(row, 0), route.path.at(row, 1));
    return route;
  }

  std::string status(const Route& route) const {
    char line[80];
    if (route.length > 0)
      std::snprintf(line, sizeof line, "goal (%d, %d)  weight %.1f  path of %d cells, map cost %.0f", goalX, goalY,
                    weight, route.length, route.cost);
    else
      std::snprintf(line, sizeof line, "goal (%d, %d)  weight %.1f  no path", goalX, goalY, weight);
    return line;
  }

  void draw() {
    Route route = findRoute();
    std::vector<std::string> picture(height, std::string(width, ' '));
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const double cost = map.at(x, y);
        picture[y][x] = cost <= 0 ? '#' : cost >= 7 ? '~' : cost >= 4 ? ':' : '.';
      }
    }
    for (int row = 0; row < route.length; ++row)
      picture[static_cast<int>(route.path.at(row, 1))][static_cast<int>(route.path.at(row, 0))] = '*';
    picture[startY][startX] = 'S';
    picture[goalY][goalX] = 'G';

    if (isatty(STDOUT_FILENO)) std::printf("\x1b[H\x1b[2J");  // redraw in place
    std::printf("+%s+\n", std::string(width, '-').c_str());
    for (const std::string& line : picture) std::printf("|%s|\n", line.c_str());
    std::printf("+%s+\n", std::string(width, '-').c_str());
    std::printf("%s\n", status(route).c_str());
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
      changeWeight(0.1);
    else if (key == '-')
      changeWeight(-0.1);
    else if (key == 'r')
      resetGoal();
    else
      return key == 'q' ? Outcome::kQuit : Outcome::kIgnore;
    return Outcome::kRedraw;
  }
};

// ---- the window ----

// Key codes of the console's buttons, and the key event of a press.
constexpr Number kPadUp = 200, kPadLeft = 203, kPadRight = 205, kPadDown = 208;
constexpr Number kButtonAKey = 30, kButtonBKey = 32, kButtonLKey = 42, kStartKey = 28, kSelectKey = 15;
constexpr Number kPressed = 2;

constexpr int kCell = 6;  // pixels per map cell
constexpr int kMapLeft = 22, kMapTop = 34;

double rgb(int r, int g, int b) { return r + 256.0 * g + 65536.0 * b; }

void fillCell(int x, int y, double colour, int inset = 0) {
  const int left = kMapLeft + x * kCell, top = kMapTop + y * kCell;
  cmdFillRect(left + inset, top + inset, left + kCell - 1 - inset, top + kCell - 1 - inset, colour);
}

void drawWindowFrame(Demo& demo) {
  Demo::Route route = demo.findRoute();
  cmdFillRect(0, 0, 319, 239, rgb(16, 22, 40));
  cmdPrintText("Path finding", kMapLeft, 10);
  for (int y = 0; y < demo.height; ++y)
    for (int x = 0; x < demo.width; ++x) {
      const double cost = demo.map.at(x, y);
      const double colour = cost <= 0   ? rgb(70, 74, 90)
                            : cost >= 7 ? rgb(150, 96, 52)
                            : cost >= 4 ? rgb(190, 170, 110)
                                        : rgb(226, 230, 214);
      fillCell(x, y, colour);
    }
  for (int row = 0; row < route.length; ++row)
    fillCell(static_cast<int>(route.path.at(row, 0)), static_cast<int>(route.path.at(row, 1)), rgb(40, 120, 255), 1);
  fillCell(demo.startX, demo.startY, rgb(40, 200, 90));
  fillCell(demo.goalX, demo.goalY, rgb(240, 60, 60));

  const int mapRight = kMapLeft + demo.width * kCell, mapBottom = kMapTop + demo.height * kCell;
  cmdDrawLine(kMapLeft - 1, kMapTop - 1, mapRight, kMapTop - 1, rgb(120, 130, 160));
  cmdDrawLine(kMapLeft - 1, mapBottom, mapRight, mapBottom, rgb(120, 130, 160));
  cmdDrawLine(kMapLeft - 1, kMapTop - 1, kMapLeft - 1, mapBottom, rgb(120, 130, 160));
  cmdDrawLine(mapRight, kMapTop - 1, mapRight, mapBottom, rgb(120, 130, 160));

  char line[48];
  std::snprintf(line, sizeof line, "goal %d,%d  weight %.1f", demo.goalX, demo.goalY, demo.weight);
  cmdPrintText(line, kMapLeft, mapBottom + 10);
  if (route.length > 0)
    std::snprintf(line, sizeof line, "%d cells, map cost %.0f", route.length, route.cost);
  else
    std::snprintf(line, sizeof line, "no path");
  cmdPrintText(line, kMapLeft, mapBottom + 22);
  cmdPrintText("pad: goal  L: x5  A/B: weight", kMapLeft, mapBottom + 44);
  cmdPrintText("START: reset  SELECT: quit", kMapLeft, mapBottom + 56);
}

std::string shotPath;  // headless: where the first frame goes

void windowMain() {
  Demo demo;
  demo.load();
  cmdLimitFrameRate(50);
  for (;;) {
    cmdScanKeys();
    if (cmdKeyEvent(kSelectKey) == kPressed) break;
    const int step = cmdKeyDown(kButtonLKey) != 0 ? 5 : 1;
    if (cmdKeyEvent(kPadLeft) == kPressed) demo.moveGoal(-step, 0);
    if (cmdKeyEvent(kPadRight) == kPressed) demo.moveGoal(step, 0);
    if (cmdKeyEvent(kPadUp) == kPressed) demo.moveGoal(0, -step);
    if (cmdKeyEvent(kPadDown) == kPressed) demo.moveGoal(0, step);
    if (cmdKeyEvent(kButtonBKey) == kPressed) demo.changeWeight(0.1);
    if (cmdKeyEvent(kButtonAKey) == kPressed) demo.changeWeight(-0.1);
    if (cmdKeyEvent(kStartKey) == kPressed) demo.resetGoal();
    drawWindowFrame(demo);
    if (!shotPath.empty()) {
      cmdSaveScreen(shotPath.c_str());
      break;
    }
    cmdPresentFrame();
  }
}

int runTerminal() {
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

}  // namespace

int main(int argc, char** argv) {
  bool window = false, headless = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--window") == 0) window = true;
    if (std::strcmp(argv[i], "--headless") == 0) headless = true;
    // Start-up changes to the program's folder: name the shot from where we were started.
    if (std::strcmp(argv[i], "--shot") == 0 && i + 1 < argc) shotPath = std::filesystem::absolute(argv[++i]).string();
  }
  if (headless && shotPath.empty()) {
    std::fprintf(stderr, "pathfind-demo: --headless needs --shot FILE\n");
    return 2;
  }
  if (!window && !headless) return runTerminal();
  // The engine opens the window with the keyboard and gamepad, or runs headless for --headless.
  return runEngine(argc, argv, {.title = "Path finding"}, windowMain);
}
