// Commands of the buttons, keys, pointer and joystick.
//
// Thin: each converts its arguments and asks the process-wide InputDevice (or the key scan). Before
// start-up and after the end sequence there is no device: the queries then answer 0 or empty and
// the waits return at once.
#pragma once

#include "runtime/Number.h"
#include "runtime/RuntimeString.h"

// Enables (non-zero) or disables (0) the volume-button exit combination (device/ExitCombo.h).
void cmdSetExitCombo(Number enabled);

// 1 if the key with scan code (code AND 0xFF) is down now (reads the device), else 0.
Number cmdKeyDown(Number code);
// Scans all 256 key codes into the key-down and key-event arrays.
void cmdScanKeys();
// The key's event from the last scan: 2 went down, 1 still down, -1 went up, 0 still up.
Number cmdKeyEvent(Number code);
// One typed character, or the empty text.
RuntimeString cmdInkey();
// Sets the pointer-visible flag (no visible effect here).
void cmdShowPointer(Number flag);
// Axes 0...2 and buttons 3...5 of a pointer device; there is none, so always 0.
Number cmdGetPointerAxis(Number index);
// 1 if joystick button `button` (0...31) is held, else 0; the joystick number is not used.
Number cmdJoystickButton(Number joystick, Number button);
// An axis of the joystick record divided by 32767, clamped to -1...1.
Number cmdJoystickAxisX(Number joystick);
Number cmdJoystickAxisY(Number joystick);
Number cmdJoystickAxisZ(Number joystick);
Number cmdJoystickAxisRX(Number joystick);
Number cmdJoystickAxisRY(Number joystick);
Number cmdJoystickAxisRZ(Number joystick);
// The point-of-view hat as -1, 0 or 1 along x and along y.
Number cmdJoystickPovX(Number joystick);
Number cmdJoystickPovY(Number joystick);
// The stick as a coarse pointer movement and buttons 0 and 1.
void cmdJoystickMouse(Number& x, Number& y, Number& button0, Number& button1);
// The number of joysticks (1 once the device was opened).
Number cmdJoystickCount();
// "GP2X" for an existing joystick index, else empty.
RuntimeString cmdJoystickName(Number index);
// No effect: the console has no rumble.
void cmdJoystickRumble(Number joystick, Number strength1, Number strength2);

// Waits up to about 40 ms for any control (see InputDevice::waitInput).
void cmdWaitInput();
// The pointer clamped to the screen (the clamped position is kept); both buttons 0.
void cmdGetPointer(Number& x, Number& y, Number& button1, Number& button2);
// Waits for a pointer button, which never comes here; only the exit combination ends the wait.
void cmdWaitPointerClick();
