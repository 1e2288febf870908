// The desktop's button word: the keyboard and the first gamepad, read through SDL 1.2.
//
// Keyboard: each key stands for the button whose scan code it has in the key table, so a program
// asking for a key sees that key: arrows = pad (two at once give the diagonal), Z or A = A,
// X or D = B, S or left Ctrl = X, W or Caps Lock = Y, Enter = START, Tab or Escape = SELECT,
// left Shift = L, right Shift = R, Space = stick push, Page Up = volume down, Page Down = volume up.
// Gamepad: stick and hat = pad; buttons 0...9 = A, B, X, Y, L, R, SELECT, START, stick push,
// stick push. Closing the window ends the program through the normal end sequence.
//
// Short taps: SDL's key array tells only what is held when the queue is read, and a key pressed
// and let go between two reads (a tap shorter than a frame) is never held there. So a key that
// goes down is latched: the word shows it as held to the end of the frame after the one in which
// it went down (frames begin at GpioSource::beginFrame; what the first read of a frame finds went
// down in the frame before). So the key scan of the next frame sees every tap, whatever its moment
// in the frame, and a tap is one press; taps closer than about three frames may merge into one.
// A program that reads without presenting frames sees a latch end 0.5 s after the press.
// Gamepad buttons are read as they are held.
//
// Owns the opened gamepad and reads SDL's event queue; the window and SDL's video side belong to
// the presenter, which must have started SDL before the source is opened. Window events other than
// closing (keys for full screen or screenshots, an uncovered window) go to an event handler that
// the executable installs, so this source needs to know nothing about the window.
#pragma once

#include <cstdint>
#include <functional>

union SDL_Event;

#include "device/GpioSource.h"
#include "runtime/Number.h"

// SDL 1.2's own name for its joystick handle, declared here so that this header needs no SDL header.
struct _SDL_Joystick;  // NOLINT(bugprone-reserved-identifier)

// Where the keyboard's events and held keys come from: SDL itself, or a test's stand-in.
class SdlEventFeed {
 public:
  virtual ~SdlEventFeed() = default;
  // Takes the next queued event; false when the queue is empty.
  virtual bool pollEvent(SDL_Event& event) = 0;
  // The array of held keys (1 = held) and its length in `count`, as SDL keeps it (SdlKeyState.h).
  virtual const uint8_t* keyState(int* count) = 0;
};

class SdlGpioSource final : public GpioSource {
 public:
  // Reads SDL's own queue and key array.
  SdlGpioSource();
  // Reads `feed` (not owned; it must outlive the source) instead.
  explicit SdlGpioSource(SdlEventFeed& feed) : events(&feed) {}
  ~SdlGpioSource() override { close(); }

  bool open() override;
  bool read(uint32_t& word) override;
  void close() override;
  // Latches of the frame before last end here.
  void beginFrame() override;

  // Receives every event but the quit request.
  void setEventHandler(std::function<void(const SDL_Event&)> handler) { onEvent = std::move(handler); }

  // The word for a keyboard state (SDL's key array, indexed by SDLKey); pure, for tests.
  static uint32_t wordFromKeys(const uint8_t* keys, int keyCount);

 private:
  // Reads the window's event queue (and the gamepad's state), latching the keys that go down.
  void pump();
  // The word for a keyboard state with the keys of `latched` (bits over the source's key table)
  // counted as held.
  static uint32_t wordFromKeys(const uint8_t* keys, int keyCount, uint32_t latched);

  SdlEventFeed* events;
  std::function<void(const SDL_Event&)> onEvent;
  _SDL_Joystick* gamepad = nullptr;
  bool joystickSubsystem = false;
  uint32_t latchedThisFrame = 0;  // keys that went down since the current frame began
  uint32_t latchedLastFrame = 0;  // keys that went down during the frame before
  Number latchedAt = 0;           // runtime-clock reading at the latest latch
  bool firstReadOfFrame = false;  // no read since the current frame began
};
