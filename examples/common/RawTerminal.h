// RawTerminal: single-key input for the terminal examples.
#pragma once

#include <termios.h>
#include <unistd.h>

// Puts the terminal on standard input into single-key mode (no line editing, no echo) for the
// lifetime of the object. Does nothing when standard input is not a terminal, so piped input
// drives the examples the same way.
class RawTerminal {
 public:
  RawTerminal() {
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved) != 0) return;
    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    active = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
  }
  ~RawTerminal() {
    if (active) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  }
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

 private:
  termios saved{};
  bool active = false;
};
