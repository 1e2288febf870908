// Keyboard and gamepad as the button word, through SDL 1.2.
#include "device/host/SdlGpioSource.h"

#include <SDL.h>

#include <iterator>

#include "device/host/SdlKeyState.h"
#include "runtime/Clock.h"
#include "runtime/RuntimeError.h"

namespace {

struct KeyBinding {
  SDLKey key;
  uint32_t bit;
};

// The keys the word is made of; a latch is a bit per entry. The arrows come last and have no bit
// of their own: they combine into one direction.
constexpr KeyBinding kKeyButtons[] = {
    {SDLK_z, kGpioA},
    {SDLK_a, kGpioA},
    {SDLK_x, kGpioB},
    {SDLK_d, kGpioB},
    {SDLK_s, kGpioX},
    {SDLK_LCTRL, kGpioX},
    {SDLK_w, kGpioY},
    {SDLK_CAPSLOCK, kGpioY},
    {SDLK_RETURN, kGpioStart},
    {SDLK_KP_ENTER, kGpioStart},
    {SDLK_TAB, kGpioSelect},
    {SDLK_ESCAPE, kGpioSelect},
    {SDLK_LSHIFT, kGpioL},
    {SDLK_RSHIFT, kGpioR},
    {SDLK_SPACE, kGpioStickPush},
    {SDLK_PAGEUP, kGpioVolumeDown},
    {SDLK_PAGEDOWN, kGpioVolumeUp},
    {SDLK_RIGHT, 0},
    {SDLK_LEFT, 0},
    {SDLK_DOWN, 0},
    {SDLK_UP, 0},
};
constexpr int kKeyCount = static_cast<int>(std::size(kKeyButtons));
static_assert(kKeyCount <= 32, "a latch keeps one bit per key");
constexpr int kRightArrow = kKeyCount - 4, kLeftArrow = kKeyCount - 3, kDownArrow = kKeyCount - 2,
              kUpArrow = kKeyCount - 1;

// How long a latch lasts when no frames begin (a program waiting on the buttons without presenting).
constexpr Number kLatchMillis = 500;

// SDL itself.
class SdlQueue final : public SdlEventFeed {
 public:
  bool pollEvent(SDL_Event& event) override { return SDL_PollEvent(&event) != 0; }
  const uint8_t* keyState(int* count) override { return sdlKeyState(count); }
};

// Gamepad buttons 0...9.
constexpr uint32_t kPadButtons[] = {kGpioA, kGpioB,      kGpioX,     kGpioY,         kGpioL,
                                    kGpioR, kGpioSelect, kGpioStart, kGpioStickPush, kGpioStickPush};

// How far a stick must lean before it counts as a direction.
constexpr int kStickThreshold = 16000;

bool held(const uint8_t* keys, int keyCount, SDLKey key) {
  const int index = sdlKeyStateIndex(key);
  return index >= 0 && index < keyCount && keys[index] != 0;
}

// The entry of `key` in kKeyButtons, or -1.
int keyEntry(SDLKey key) {
  for (int n = 0; n < kKeyCount; ++n) {
    if (kKeyButtons[n].key == key) return n;
  }
  return -1;
}

}  // namespace

SdlGpioSource::SdlGpioSource() {
  static SdlQueue sdl;
  events = &sdl;
}

uint32_t SdlGpioSource::wordFromKeys(const uint8_t* keys, int keyCount) { return wordFromKeys(keys, keyCount, 0); }

uint32_t SdlGpioSource::wordFromKeys(const uint8_t* keys, int keyCount, uint32_t latched) {
  bool down[kKeyCount];
  for (int n = 0; n < kKeyCount; ++n) down[n] = (latched >> n & 1u) != 0 || held(keys, keyCount, kKeyButtons[n].key);
  uint32_t word = 0;
  for (int n = 0; n < kKeyCount; ++n) {
    if (down[n]) word |= kKeyButtons[n].bit;
  }
  const int dx = static_cast<int>(down[kRightArrow]) - static_cast<int>(down[kLeftArrow]);
  const int dy = static_cast<int>(down[kDownArrow]) - static_cast<int>(down[kUpArrow]);
  return word | directionBit(dx, dy);
}

void SdlGpioSource::beginFrame() {
  latchedLastFrame = latchedThisFrame;
  latchedThisFrame = 0;
  firstReadOfFrame = true;
}

bool SdlGpioSource::open() {
  close();
  // A missing gamepad (or joystick support) still leaves the keyboard.
  joystickSubsystem = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
  if (joystickSubsystem && SDL_NumJoysticks() > 0) gamepad = SDL_JoystickOpen(0);
  // The source reads the gamepad's state itself; no joystick events pile up in the queue.
  if (joystickSubsystem) SDL_JoystickEventState(SDL_IGNORE);
  return true;
}

void SdlGpioSource::close() {
  if (gamepad != nullptr) SDL_JoystickClose(gamepad);
  gamepad = nullptr;
  if (joystickSubsystem) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  joystickSubsystem = false;
}

void SdlGpioSource::pump() {
  // Every read pumps: a frame reads the word only a few times (a key scan reads it once).
  // Polling updates the key state array as it goes; the events themselves are only needed for
  // closing the window and for the window's own keys.
  SDL_Event event;
  while (events->pollEvent(event)) {
    if (event.type == SDL_QUIT) raiseRuntimeError(kNormalEnd);
    if (event.type == SDL_KEYDOWN) {
      const int entry = keyEntry(event.key.keysym.sym);
      if (entry >= 0) {
        // What the first read of a frame (the frame command's poll) finds happened before the
        // frame began, so it belongs to the frame before and shows in this frame's scan only.
        (firstReadOfFrame ? latchedLastFrame : latchedThisFrame) |= 1u << entry;
        latchedAt = readClockMillis();
      }
    }
    if (onEvent) onEvent(event);
  }
  if (gamepad != nullptr) SDL_JoystickUpdate();
}

bool SdlGpioSource::read(uint32_t& word) {
  pump();
  firstReadOfFrame = false;
  if ((latchedThisFrame | latchedLastFrame) != 0 && readClockMillis() - latchedAt > kLatchMillis) {
    latchedThisFrame = 0;
    latchedLastFrame = 0;
  }
  int keyCount = 0;
  const uint8_t* keys = events->keyState(&keyCount);
  word = keys != nullptr ? wordFromKeys(keys, keyCount, latchedThisFrame | latchedLastFrame) : 0;
  if (gamepad == nullptr) return true;

  int dx = 0;
  int dy = 0;
  const Sint16 stickX = SDL_JoystickGetAxis(gamepad, 0);
  const Sint16 stickY = SDL_JoystickGetAxis(gamepad, 1);
  if (stickX > kStickThreshold) dx = 1;
  if (stickX < -kStickThreshold) dx = -1;
  if (stickY > kStickThreshold) dy = 1;
  if (stickY < -kStickThreshold) dy = -1;
  if (SDL_JoystickNumHats(gamepad) > 0) {
    const Uint8 hat = SDL_JoystickGetHat(gamepad, 0);
    if (hat & SDL_HAT_RIGHT) dx = 1;
    if (hat & SDL_HAT_LEFT) dx = -1;
    if (hat & SDL_HAT_DOWN) dy = 1;
    if (hat & SDL_HAT_UP) dy = -1;
  }
  // The keyboard's own direction wins when both are used at once.
  if ((word & 0xFFu) == 0) word |= directionBit(dx, dy);
  const int buttons = SDL_JoystickNumButtons(gamepad);
  for (int n = 0; n < buttons && n < static_cast<int>(std::size(kPadButtons)); ++n) {
    if (SDL_JoystickGetButton(gamepad, n) != 0) word |= kPadButtons[n];
  }
  return true;
}
