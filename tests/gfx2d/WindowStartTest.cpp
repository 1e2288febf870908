// Opening the SDL window on a real X server: every start opens its window, and a start without a
// display names the program that failed.
//
// The server is an Xvfb of our own that resets whenever its last client leaves (its default, as
// under xvfb-run), so each start meets it the way a freshly started virtual display meets a game.
// Each start runs in a forked child, as a program of its own would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "gfx2d/host/SdlWindowPresenter.h"

namespace {

// Xvfb on a display number it picks itself (-displayfd), stopped when the object goes.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid = fork();
    if (pid == 0) {
      close(ready[0]);
      const std::string fd = std::to_string(ready[1]);
      const int quiet = open("/dev/null", O_WRONLY);
      if (quiet >= 0) dup2(quiet, STDERR_FILENO);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "800x600x24",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ready[1]);
    // The server writes its display number once it accepts connections.
    pollfd wait{ready[0], POLLIN, 0};
    std::string number;
    char c = 0;
    while (poll(&wait, 1, 20000) == 1 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    if (!number.empty()) name = ":" + number;
  }
  ~VirtualDisplay() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // ":N", or "" when no Xvfb could be started.
  std::string name;

 private:
  pid_t pid = -1;
};

struct ChildOutcome {
  int status = -1;  // exit status, or -1 when the child did not exit normally
  std::string out;
};

// Runs body in a forked child with its standard output collected; the child ends with body's
// result without running exit handlers, and is killed after 30 s should it hang.
ChildOutcome runForked(const std::function<int()>& body) {
  char outPath[] = "/tmp/window-start-XXXXXX";
  const int outFd = mkstemp(outPath);
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(30);
    dup2(outFd, STDOUT_FILENO);
    const int result = body();
    std::fflush(stdout);
    _exit(result);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ChildOutcome outcome;
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(outPath);
  std::stringstream text;
  text << in.rdbuf();
  outcome.out = text.str();
  close(outFd);
  unlink(outPath);
  return outcome;
}

TEST(WindowStart, EveryStartOpensItsWindowOnAFreshVirtualDisplay) {
  VirtualDisplay display;
  if (display.name.empty()) GTEST_SKIP() << "Xvfb is not available";
  constexpr int kStarts = 20;
  int opened = 0;
  for (int start = 0; start < kStarts; ++start) {
    SCOPED_TRACE(start);
    // Both ways programs start video: the game's (x11 chosen before the engine starts) and the
    // demos' (SDL's own driver choice when the presenter opens).
    const bool gameWay = start % 2 == 0;
    const ChildOutcome outcome = runForked([&] {
      setenv("DISPLAY", display.name.c_str(), 1);
      unsetenv("SDL_VIDEODRIVER");
      if (gameWay && !SdlWindowPresenter::startWindowVideo()) {
        std::printf("startWindowVideo: %s\n", SDL_GetError());
        return 1;
      }
      SdlWindowPresenter window("window start");
      if (!window.open(320, 240)) return 1;
      std::vector<uint16_t> frame(320 * 240, 0x07E0);
      window.show(frame.data(), 320, 240);
      return SDL_GetVideoSurface() != nullptr ? 0 : 1;
    });
    EXPECT_EQ(outcome.status, 0) << outcome.out;
    if (outcome.status == 0) ++opened;
  }
  EXPECT_EQ(opened, kStarts);
}

TEST(WindowStart, WithoutADisplayTheMessageNamesTheProgram) {
  const ChildOutcome outcome = runForked([] {
    // A display number nothing listens on, and no driver chosen: SDL finds no window to open.
    setenv("DISPLAY", ":64999", 1);
    unsetenv("SDL_VIDEODRIVER");
    SdlWindowPresenter window("Some other game");
    return window.open(320, 240) ? 0 : 1;
  });
  EXPECT_EQ(outcome.status, 1);
  const std::string program = program_invocation_short_name;
  EXPECT_NE(outcome.out.find(program + ": cannot open a window ("), std::string::npos) << outcome.out;
  EXPECT_EQ(outcome.out.find("Pairly"), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find("xvfb-run -a "), std::string::npos) << outcome.out;
}

}  // namespace
