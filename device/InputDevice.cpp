// The input device: reading the button word and decoding it into joystick, keys and characters.
#include "device/InputDevice.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "runtime/RuntimeError.h"

namespace {

bool bit(uint32_t word, int n) { return ((word >> n) & 1u) != 0; }

}  // namespace

// Each axis counts as held when any of three bits is set: the straight direction or either
// diagonal next to it, as numbered in GpioButtonBit. UpRight (bit 7) alone gives right = 1 and up
// = 1, so axisX = 1 and axisY = -1.
JoystickState decodeButtons(uint32_t b) {
  JoystickState j;
  const int right = bit(b, 5) || bit(b, 6) || bit(b, 7);
  const int left = bit(b, 1) || bit(b, 2) || bit(b, 3);
  const int down = bit(b, 3) || bit(b, 4) || bit(b, 5);
  const int up = bit(b, 0) || bit(b, 1) || bit(b, 7);
  j.axisX = right - left;
  j.axisY = down - up;
  // A straight direction held together with a diagonal wins over the diagonal's other half.
  if (j.axisX != 0 && j.axisY != 0) {
    // Example: Up (bit 0) with UpRight (bit 7) first gives axisX = 1 and axisY = -1. Bit 0 then
    // clears axisX, leaving a plain up.
    if (bit(b, 0) || bit(b, 4)) j.axisX = 0;
    if (bit(b, 2) || bit(b, 6)) j.axisY = 0;
  }
  // R minus L on axisRX, and VolumeDown (bit 17) minus VolumeUp (bit 16) on axisRZ. Each is -1, 0
  // or 1, and 0 when both are held.
  j.axisRX = static_cast<int>(bit(b, 11)) - static_cast<int>(bit(b, 10));
  j.axisRZ = static_cast<int>(bit(b, 17)) - static_cast<int>(bit(b, 16));
  // Entry n is the word bit for joystick button n, in JoystickButton order: index 7 is bit 17
  // (VolumeDown) and index 8 is bit 16 (VolumeUp). Buttons 11 to 31 stay 0.
  static constexpr int kButtonBits[11] = {12, 13, 14, 15, 18, 8, 9, 17, 16, 10, 11};
  for (int n = 0; n < 11; ++n) j.buttons[n] = bit(b, kButtonBits[n]) ? 1 : 0;
  return j;
}

namespace {

// The keys that follow one joystick button; the arrows follow the axes and Escape both volume
// buttons (keyInTable).
struct KeyButton {
  int code;
  int button;
};
constexpr KeyButton kKeyButtons[] = {
    {KeyCode::kTab, kButtonSelect},
    {KeyCode::kW, kButtonY},
    {KeyCode::kCapsLock, kButtonY},
    {KeyCode::kEnter, kButtonStart},
    {KeyCode::kLeftCtrl, kButtonX},
    {KeyCode::kS, kButtonX},
    {KeyCode::kA, kButtonA},
    {KeyCode::kZ, kButtonA},
    {KeyCode::kD, kButtonB},
    {KeyCode::kX, kButtonB},
    {KeyCode::kLeftShift, kButtonL},
    {KeyCode::kRightShift, kButtonR},
    {KeyCode::kSpace, kButtonStickPush},
    {KeyCode::kPageUp, kButtonVolumeDown},
    {KeyCode::kPageDown, kButtonVolumeUp},
};

}  // namespace

// Several codes can follow one button (W and CapsLock both follow Y). Each code appears in the
// table at most once, so the first match decides. Any code not handled by the switch or the table
// never reads as down.
bool keyInTable(int code, const JoystickState& j) {
  const auto held = [&j](int button) { return j.buttons[button] != 0; };
  switch (code) {
    case KeyCode::kEscape:
      return held(kButtonVolumeDown) && held(kButtonVolumeUp);
    case KeyCode::kUp:
      return j.axisY < 0;
    case KeyCode::kLeft:
      return j.axisX < 0;
    case KeyCode::kRight:
      return j.axisX > 0;
    case KeyCode::kDown:
      return j.axisY > 0;
    default:
      break;
  }
  for (const KeyButton& key : kKeyButtons) {
    if (key.code == code) return held(key.button);
  }
  return false;
}

// Apart from the cases below, a code types the character whose value equals the code. For example,
// kZ (44) types 44.
int characterForCode(int code) {
  int c = code;
  switch (code) {
    case KeyCode::kBackspace:
      c = 8;
      break;
    case KeyCode::kEnter:
    case KeyCode::kPadEnter:
      c = 10;
      break;
    // Modifiers and lock keys type nothing.
    case KeyCode::kLeftCtrl:
    case KeyCode::kLeftShift:
    case KeyCode::kRightShift:
    case KeyCode::kLeftAlt:
    case KeyCode::kCapsLock:
    case KeyCode::kNumLock:
    case KeyCode::kMenu:
      c = 0;
      break;
    default:
      break;
  }
  // Only printable values 32 to 127 survive, plus 8 (backspace) and 10 (line end). Extended codes
  // (128 and above) type nothing.
  if (c >= 128 || (c < 32 && c != 8 && c != 10)) c = 0;
  return c;
}

InputDevice::InputDevice(GpioSource& gpio) : source(gpio) {}

void InputDevice::openGpio() {
  // joystickCount becomes 1 even when the open fails. waitInput loops over that count.
  opened = source.open();
  joystickCount = 1;
  if (!opened) std::puts("GPIO OPEN FAIL");
  gpioBits = 0;
}

void InputDevice::pollGpio() {
  // Clearing the word first means a failed read, or reading an unopened source, leaves every
  // control released.
  gpioBits = 0;
  uint32_t word = 0;
  if (opened && source.read(word)) {
    gpioBits = word;
  } else {
    std::puts("GPIO READ ERROR");
  }
}

void InputDevice::closeGpio() {
  pointerVisible = 1;
  if (opened) source.close();
  opened = false;
}

void InputDevice::pollForFrame() {
  // The source advances before the read, so the poll sees this frame's word.
  source.beginFrame();
  pollGpio();
  pointerBlocked = 1;
}

bool InputDevice::keyDown(int code) {
  pollGpio();
  return keyInTable(code, decodeButtons());
}

void InputDevice::keysDown(std::array<bool, KeyCode::kCount>& down) {
  pollGpio();
  const JoystickState j = decodeButtons();
  for (int code = 0; code < KeyCode::kCount; ++code) down[code] = keyInTable(code, j);
}

// Reads no device: it decodes the word from the last pollGpio.
bool InputDevice::exitComboHeld() const {
  const JoystickState j = decodeButtons();
  return j.buttons[kButtonVolumeDown] != 0 && j.buttons[kButtonVolumeUp] != 0;
}

int InputDevice::readCharacter() {
  pollGpio();
  const JoystickState j = decodeButtons();
  int result = 0;
  // Codes are tried from 0 upwards and the lowest typing key wins. Code 255 is never tried.
  for (int code = 0; code < KeyCode::kCount - 1 && result == 0; ++code) {
    if (!keyInTable(code, j)) continue;
    const int c = characterForCode(code);
    if (c == 0) continue;
    // Shifting never turns a character into a control code or a negative value: a shifted value
    // below 32 (a space, a digit or a line end under L) keeps the unshifted character.
    const bool lowerCase = c >= 'a' && c <= 'z';
    // L shifts every character, R only lowercase letters. Under L, kZ (44) would become 12, which
    // is below 32, so 44 is kept.
    const bool shift = j.buttons[kButtonL] != 0 || (j.buttons[kButtonR] != 0 && lowerCase);
    const int shifted = shift ? c - 32 : c;
    result = shifted >= 32 ? shifted : c;
  }
  // The same result twice in a row gives 0. Once nothing is held, result 0 resets lastCharacter,
  // so the character can be typed again.
  if (result == lastCharacter) return 0;
  lastCharacter = result;
  return result;
}

bool InputDevice::anyKeyDown() {
  pollGpio();
  return anyKeyInWord();
}

bool InputDevice::anyKeyInWord() const {
  const JoystickState j = decodeButtons();
  for (int code = 0; code < KeyCode::kCount - 1; ++code) {
    if (keyInTable(code, j)) return true;
  }
  return false;
}

void InputDevice::clampPointer(int32_t width, int32_t height) {
  // The max with 0 keeps a zero or negative size from giving std::clamp an upper bound below its
  // lower one.
  pointerX = std::clamp(pointerX, 0, std::max(width - 1, 0));
  pointerY = std::clamp(pointerY, 0, std::max(height - 1, 0));
}

// The exit check comes before any return, so the combination ends the program even while other
// controls are held. A pass that finds nothing sleeps 5 ms, so the whole wait takes about 40 ms at
// most.
void InputDevice::waitInput(bool exitComboEnabled, int32_t screenWidth, int32_t screenHeight) {
  for (int pass = 0; pass < 8; ++pass) {
    pollGpio();
    if (exitComboEnabled && exitComboHeld()) raiseRuntimeError(kNormalEnd);
    if (anyKeyInWord()) return;
    clampPointer(screenWidth, screenHeight);
    const std::array<int32_t, 4> pointer = {pointerX, pointerY, 0, 0};
    // The pointer counts as changed against the position seen by the previous call. The first call
    // compares against all zeros, so it returns unless the pointer is at (0, 0).
    if (pointer != waitPointer) {
      waitPointer = pointer;
      return;
    }
    for (int joystick = joystickCount - 1; joystick >= 0; --joystick) {
      const JoystickState j = decodeButtons();
      for (uint8_t held : j.buttons) {
        if (held != 0) return;
      }
      for (int32_t axis : {j.axisX, j.axisY, j.axisZ}) {
        if (std::abs(axis / 32767.0) > 0.1) return;
      }
      if (j.pov[0] == 9000 || j.pov[0] == 27000 || j.pov[0] == 0 || j.pov[0] == 18000) return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}
