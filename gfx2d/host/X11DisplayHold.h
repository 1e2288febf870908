// X11DisplayHold: a connection of our own to the X display, held while SDL's video starts.
//
// SDL's X11 driver checks that the display can be opened (open, close) and then opens it again for
// good. When that check is the server's only client, its close makes the X server reset (what a
// fresh Xvfb does when its last client leaves), and the second open, arriving mid-reset, fails with
// "Couldn't open X11 display". While this object holds a connection the server cannot reset; once
// SDL's own connection is up, that one keeps it from resetting. Kept apart from the presenter
// because Xlib's header names clash with ours (Screen).
#pragma once

class X11DisplayHold {
 public:
  // Connects to $DISPLAY, retrying for up to half a second in case a previous program's exit has
  // just started such a reset. Holds nothing when there is no DISPLAY or no server answers.
  X11DisplayHold();
  ~X11DisplayHold();
  X11DisplayHold(const X11DisplayHold&) = delete;
  X11DisplayHold& operator=(const X11DisplayHold&) = delete;

  bool holding() const { return display != nullptr; }

 private:
  void* display = nullptr;
};
