// The desktop's button word: the keyboard and the first gamepad, read through SDL 1.2.
//
// Keyboard: each key stands for the button whose scan code it has in the key table, so a program
// asking for a key sees that key: arrows = pad (two at once give the diagonal), Z or A = A,
// X or D = B, S or left Ctrl = X, W or Caps Lock = Y, Enter = START, Tab or Escape = SELECT,
// left Shift = L, right Shift = R, Space = stick push, Page Up = volume down, Page Down = volume up.
// Gamepad: stick and hat = pad; buttons 0...9 = A, B, X, Y, L, R, SELECT, START, stick push,
// stick push. Closing the window ends the program through the normal end sequence.
//
// Owns the opened gamepad and reads SDL's event queue; the window and SDL's video side belong to
// the presenter, which must have started SDL before the source is opened. Window events other than
// closing (keys for fullscreen or screenshots, an uncovered window) go to an event handler that
// the executable installs, so this source needs to know nothing about the window.
#pragma once

#include <cstdint>
#include <functional>

union SDL_Event;

#include "device/GpioSource.h"

// SDL 1.2's own name for its joystick handle, declared here so that this header needs no SDL header.
struct _SDL_Joystick;  // NOLINT(bugprone-reserved-identifier)

class SdlGpioSource final : public GpioSource {
 public:
  ~SdlGpioSource() override { close(); }

  bool open() override;
  bool read(uint32_t& word) override;
  void close() override;

  // Receives every event but the quit request.
  void setEventHandler(std::function<void(const SDL_Event&)> handler) { onEvent = std::move(handler); }

  // The word for a keyboard state (SDL's key array, indexed by SDLKey); pure, for tests.
  static uint32_t wordFromKeys(const uint8_t* keys, int keyCount);

 private:
  // Reads the window's event queue (and the gamepad's state).
  void pump();

  std::function<void(const SDL_Event&)> onEvent;
  _SDL_Joystick* gamepad = nullptr;
  bool joystickSubsystem = false;
};
