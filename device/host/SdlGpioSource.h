// The desktop's button word: the keyboard and the first gamepad, read through SDL 1.2.
//
// Keyboard: each key stands for the button whose scan code it has in the key table, so a program
// asking for a key sees that key: arrows = pad (two at once give the diagonal), Z or A = A,
// X or D = B, S or left Ctrl = X, W or Caps Lock = Y, Enter = START, Tab or Escape = SELECT,
// left Shift = L, right Shift = R, Space = stick push, Page Up = volume down, Page Down = volume up.
// Gamepad: stick and hat = pad; buttons 0...9 = A, B, X, Y, L, R, SELECT, START, stick push,
// stick push. Closing the window ends the program through the normal end sequence.
//
// Owns the opened gamepad; the window and SDL's video side belong to the presenter, which must
// have started SDL before the source is opened.
#pragma once

#include <cstdint>

#include "device/GpioSource.h"

struct _SDL_Joystick;

class SdlGpioSource final : public GpioSource {
 public:
  ~SdlGpioSource() override { close(); }

  bool open() override;
  bool read(uint32_t& word) override;
  void close() override;

  // The word for a keyboard state (SDL's key array, indexed by SDLKey); pure, for tests.
  static uint32_t wordFromKeys(const uint8_t* keys, int keyCount);

 private:
  void pump();

  _SDL_Joystick* gamepad = nullptr;
  bool joystickSubsystem = false;
  uint32_t lastPumpTicks = 0;
  bool pumped = false;
};
