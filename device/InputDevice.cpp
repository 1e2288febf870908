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
    if (bit(b, 0) || bit(b, 4)) j.axisX = 0;
    if (bit(b, 2) || bit(b, 6)) j.axisY = 0;
  }
  j.axisRX = static_cast<int>(bit(b, 11)) - static_cast<int>(bit(b, 10));
  j.axisRZ = static_cast<int>(bit(b, 17)) - static_cast<int>(bit(b, 16));
  static constexpr int kButtonBits[11] = {12, 13, 14, 15, 18, 8, 9, 17, 16, 10, 11};
  for (int n = 0; n < 11; ++n) j.buttons[n] = bit(b, kButtonBits[n]) ? 1 : 0;
  return j;
}

bool keyInTable(int code, const JoystickState& j) {
  const auto held = [&j](int button) { return j.buttons[button] != 0; };
  switch (code) {
    case 1:
      return held(kButtonVolumeDown) && held(kButtonVolumeUp);
    case 15:
      return held(kButtonSelect);
    case 17:
    case 58:
      return held(kButtonY);
    case 28:
      return held(kButtonStart);
    case 29:
    case 31:
      return held(kButtonX);
    case 30:
    case 44:
      return held(kButtonA);
    case 32:
    case 45:
      return held(kButtonB);
    case 42:
      return held(kButtonL);
    case 54:
      return held(kButtonR);
    case 57:
      return held(kButtonStickPush);
    case 200:
      return j.axisY < 0;
    case 201:
      return held(kButtonVolumeDown);
    case 203:
      return j.axisX < 0;
    case 205:
      return j.axisX > 0;
    case 208:
      return j.axisY > 0;
    case 209:
      return held(kButtonVolumeUp);
    default:
      return false;
  }
}

int characterForCode(int code) {
  int c = code;
  switch (code) {
    case 14:
      c = 8;
      break;
    case 28:
    case 156:
      c = 10;
      break;
    case 29:
    case 42:
    case 54:
    case 56:
    case 58:
    case 69:
    case 221:
      c = 0;
      break;
    default:
      break;
  }
  if (c >= 128 || (c < 32 && c != 8 && c != 10)) c = 0;
  return c;
}

InputDevice::InputDevice(GpioSource& gpio) : source(gpio) {}

void InputDevice::openGpio() {
  opened = source.open();
  joystickCount = 1;
  if (!opened) std::puts("GPIO OPEN FAIL");
  gpioBits = 0;
}

void InputDevice::pollGpio() {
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
  source.beginFrame();
  pollGpio();
  pointerBlocked = 1;
}

bool InputDevice::keyDown(int code) {
  pollGpio();
  return keyInTable(code, decodeButtons());
}

bool InputDevice::exitComboHeld() const {
  const JoystickState j = decodeButtons();
  return j.buttons[kButtonVolumeDown] != 0 && j.buttons[kButtonVolumeUp] != 0;
}

int InputDevice::readCharacter() {
  pollGpio();
  int result = 0;
  for (int code = 0; code <= 254 && result == 0; ++code) {
    const JoystickState j = decodeButtons();
    if (!keyInTable(code, j)) continue;
    const int c = characterForCode(code);
    if (c == 0) continue;
    // Shifting never turns a character into a control code or a negative value: a shifted value
    // below 32 (a space, a digit or a line end under L) keeps the unshifted character.
    const bool lowerCase = c >= 'a' && c <= 'z';
    const bool shift = j.buttons[kButtonL] != 0 || (j.buttons[kButtonR] != 0 && lowerCase);
    const int shifted = shift ? c - 32 : c;
    result = shifted >= 32 ? shifted : c;
  }
  if (result == lastCharacter) return 0;
  lastCharacter = result;
  return result;
}

bool InputDevice::anyKeyDown() {
  for (int code = 0; code <= 254; ++code) {
    if (keyDown(code)) return true;
  }
  return false;
}

void InputDevice::clampPointer(int32_t width, int32_t height) {
  pointerX = std::clamp(pointerX, 0, std::max(width - 1, 0));
  pointerY = std::clamp(pointerY, 0, std::max(height - 1, 0));
}

void InputDevice::waitInput(bool exitComboEnabled, int32_t screenWidth, int32_t screenHeight) {
  for (int pass = 0; pass < 8; ++pass) {
    pollGpio();
    if (exitComboEnabled && exitComboHeld()) raiseRuntimeError(kNormalEnd);
    if (anyKeyDown()) return;
    clampPointer(screenWidth, screenHeight);
    const std::array<int32_t, 4> pointer = {pointerX, pointerY, 0, 0};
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
