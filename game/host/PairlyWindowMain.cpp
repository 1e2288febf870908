// pairly on the desktop: the game in an SDL window, played with the keyboard or a gamepad.
//
// Besides the game's own controls the window has two keys: F11 switches between window and full
// screen, F12 saves a screenshot. Closing the window ends the program through the end sequence.
// Without a display there is no window to open: the program says how to play instead of failing
// somewhere inside start-up.
#include <SDL.h>

#include <cstdio>

#include "device/GpioSource.h"
#include "device/host/SdlGpioSource.h"
#include "engine/EngineMain.h"
#include "game/Pairly.h"
#include "gfx2d/host/SdlWindowPresenter.h"

int main(int argc, char** argv) {
  if (!SdlWindowPresenter::startWindowVideo()) {
    std::fprintf(stderr,
                 "pairly: there is no display to open the game's window on (%s).\n"
                 "Start it from a desktop session, or without one under a virtual display:\n"
                 "  xvfb-run -a scripts/play\n"
                 "The headless harness build/pairly/pairly-replay plays scripted games without any display.\n",
                 SDL_GetError());
    return 1;
  }
  // The title names the controls, so a new player needs no manual to start.
  static SdlWindowPresenter window(
      "Pairly - arrow keys: move | X or D: turn a card, choose | Tab or Esc: leave | F11: full screen | "
      "F12: screenshot");
  static SdlGpioSource keyboardAndGamepad;
  keyboardAndGamepad.setEventHandler([](const SDL_Event& event) { window.handleWindowEvent(event); });
  setPresenter(&window);
  setGpioSource(&keyboardAndGamepad);
  return runEngine(argc, argv, gameMain);
}
