// Commands of the buttons, keys, pointer and joystick: argument conversion around the InputDevice.
#include "commands/device/InputCommands.h"

#include <algorithm>
#include <cmath>

#include "commands/gfx2d/RendererCommands.h"
#include "device/ExitCombo.h"
#include "device/InputDevice.h"
#include "device/KeyScan.h"
#include "registry/Services.h"

namespace {

JoystickState joystick() {
  return withInput([](const InputDevice& input) { return input.decodeButtons(); });
}

// Divides by 32767 and clamps: 16384 gives 0.5, and -32768 gives about -1.00003, which is clamped
// to -1.
Number axisValue(int32_t axis) { return std::clamp(axis / 32767.0, -1.0, 1.0); }

// The renderer's screen size, which the pointer is clamped to.
void screenSize(int32_t& width, int32_t& height) {
  Number w = 0, h = 0;
  cmdGetScreenSize(w, h);
  width = toInt32(w);
  height = toInt32(h);
}

}  // namespace

Number cmdKeyDown(Number code) {
  // The mask keeps the code within 0…255, so 257 reads key 1.
  return withInput(kFalse, [&](InputDevice& input) { return input.keyDown(toInt32(code) & 0xFF) ? kTrue : kFalse; });
}

void cmdScanKeys() {
  withInput([](InputDevice& input) { keyScan().scan(input); });
}

Number cmdKeyEvent(Number code) { return keyScan().event(code); }

RuntimeString cmdInkey() {
  return withInput([](InputDevice& input) {
    const int c = input.readCharacter();
    // A character of 0 means nothing was typed, and the answer is the empty text.
    if (c == 0) return RuntimeString();
    const char text[2] = {static_cast<char>(c), '\0'};
    return RuntimeString(text);
  });
}

void cmdShowPointer(Number flag) {
  withInput([&](InputDevice& input) { input.pointerVisible = flag != 0 ? 1 : 0; });
}

Number cmdGetPointerAxis(Number) { return 0; }

Number cmdJoystickButton(Number, Number button) {
  const int32_t n = toInt32(button);
  // Rejects indices outside the 32 button entries before the array is read.
  if (n < 0 || n >= 32) return kFalse;
  return joystick().buttons[n] != 0 ? kTrue : kFalse;
}

Number cmdJoystickAxisX(Number) { return axisValue(joystick().axisX); }
Number cmdJoystickAxisY(Number) { return axisValue(joystick().axisY); }
Number cmdJoystickAxisZ(Number) { return axisValue(joystick().axisZ); }
Number cmdJoystickAxisRX(Number) { return axisValue(joystick().axisRX); }
Number cmdJoystickAxisRY(Number) { return axisValue(joystick().axisRY); }
Number cmdJoystickAxisRZ(Number) { return axisValue(joystick().axisRZ); }

Number cmdJoystickPovX(Number) {
  const int32_t pov = joystick().pov[0];
  // Only the exact values 9000 and 27000 map to 1 and -1. Every other value gives 0.
  return pov == 9000 ? 1 : pov == 27000 ? -1 : 0;
}

Number cmdJoystickPovY(Number) {
  const int32_t pov = joystick().pov[0];
  return pov == 0 ? -1 : pov == 18000 ? 1 : 0;
}

void cmdJoystickMouse(Number& x, Number& y, Number& button0, Number& button1) {
  const JoystickState j = joystick();
  // Truncation toward zero means the axis must reach ±30000 to move at all: 29999 gives 0, 32767
  // gives 1 and -32768 gives -1.
  x = std::trunc(j.axisX / 30000.0);
  y = std::trunc(j.axisY / 30000.0);
  button0 = j.buttons[0];
  button1 = j.buttons[1];
}

Number cmdJoystickCount() {
  return withInput([](const InputDevice& input) -> Number { return input.joystickCount; });
}

RuntimeString cmdJoystickName(Number index) {
  const int32_t n = toInt32(index);
  // Every index below the count gets the same name.
  if (n >= 0 && n < static_cast<int32_t>(cmdJoystickCount())) return RuntimeString("GP2X");
  return RuntimeString();
}

void cmdJoystickRumble(Number, Number, Number) {}

void cmdSetExitCombo(Number enabled) { exitComboEnabled = enabled != 0; }

void cmdWaitInput() {
  withInput([](InputDevice& input) {
    int32_t width = 0, height = 0;
    // The screen size is read on every wait and handed to the device together with the
    // exit-combination flag.
    screenSize(width, height);
    input.waitInput(exitComboEnabled, width, height);
  });
}

void cmdGetPointer(Number& x, Number& y, Number& button1, Number& button2) {
  // The buttons are never assigned again, so they always come back 0.
  x = y = button1 = button2 = 0;
  withInput([&](InputDevice& input) {
    int32_t width = 0, height = 0;
    screenSize(width, height);
    // Clamping changes the device's stored pointer, so later reads already see the clamped
    // position.
    input.clampPointer(width, height);
    x = input.pointerX;
    y = input.pointerY;
  });
}

void cmdWaitPointerClick() {
  // No pointer device has buttons here: the wait ends only through the exit combination (or
  // never, when it is disabled), as on the console.
  withInput([](InputDevice&) {
    for (;;) cmdWaitInput();
  });
}
