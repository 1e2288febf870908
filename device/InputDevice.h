// The input device: the button word and the three views programs get of it.
//
// One process-wide InputDevice (created by start-up, destroyed by the end sequence) holds the last
// word read through the GPIO source and presents it as a joystick record (decodeButtons), as a
// keyboard of PC scan codes (keyDown, the key table) and as a pointer that only moves by clamping.
// It also turns held controls into typed characters. It owns no drawing: the text-input line and
// the pointer's clamp to the display live in the commands, which know the renderer.
#pragma once

#include <array>
#include <cstdint>

#include "device/GpioSource.h"
#include "device/KeyCodes.h"

// Point-of-view value that means "centred" (anything but 0, 9000, 18000 or 27000).
inline constexpr int32_t kPovCentred = -1;

// The joystick view of the button word.
struct JoystickState {
  int32_t axisX = 0, axisY = 0, axisZ = 0, axisRX = 0, axisRY = 0, axisRZ = 0;
  int32_t sliders[2] = {0, 0};
  int32_t pov[4] = {kPovCentred, kPovCentred, kPovCentred, kPovCentred};
  uint8_t buttons[32] = {};
};

// Joystick button numbers as decodeButtons fills them.
enum JoystickButton : int {
  kButtonA = 0,
  kButtonB = 1,
  kButtonX = 2,
  kButtonY = 3,
  kButtonStickPush = 4,
  kButtonStart = 5,
  kButtonSelect = 6,
  kButtonVolumeDown = 7,
  kButtonVolumeUp = 8,
  kButtonL = 9,
  kButtonR = 10,
};

// The joystick record for a button word (pure: reads no device).
JoystickState decodeButtons(uint32_t gpioBits);
// Whether the key with code `code` (KeyCodes.h) reads as down in the joystick record (the key
// table).
bool keyInTable(int code, const JoystickState& joystick);
// The character a key code types, before shifting and repeat suppression; 0 for none.
int characterForCode(int code);

class InputDevice {
 public:
  explicit InputDevice(GpioSource& source = gpioSource());

  // Opens the button source; prints "GPIO OPEN FAIL" when it is missing. The word starts released.
  void openGpio();
  // Reads the word afresh; a failed read prints "GPIO READ ERROR" and reads as nothing held.
  void pollGpio();
  // Marks the pointer visible and releases the source (program end).
  void closeGpio();
  // The per-frame poll of the frame command: frame-based sources advance, then one poll.
  void pollForFrame();

  // The joystick record of the last word read.
  JoystickState decodeButtons() const { return ::decodeButtons(gpioBits); }
  // Whether key `code` (0...255) is down, reading the device afresh.
  bool keyDown(int code);
  // Which of the key codes 0...255 are down, from one fresh read of the device.
  void keysDown(std::array<bool, KeyCode::kCount>& down);
  // Whether both volume buttons are held in the last word read (the exit combination).
  bool exitComboHeld() const;
  // The next typed character, or 0; a held control types once.
  int readCharacter();
  // Whether any key code 0...254 reads as down, from one fresh read of the device.
  bool anyKeyDown();

  // Clamps the pointer into 0...width-1 x 0...height-1 and keeps the clamped position.
  void clampPointer(int32_t width, int32_t height);
  // Waits up to eight 5 ms passes (one device read each) for any control, pointer change or
  // joystick movement. Holding both volume buttons ends the program when exitComboEnabled is set.
  void waitInput(bool exitComboEnabled, int32_t screenWidth, int32_t screenHeight);

  int32_t pointerX = 100;
  int32_t pointerY = 100;
  uint32_t gpioBits = 0;
  int32_t pointerVisible = 0;
  int32_t joystickCount = 0;
  uint8_t pointerBlocked = 1;
  std::array<int16_t, 3> pointerState{};

 private:
  // Whether any key code 0...254 is down in the last word read.
  bool anyKeyInWord() const;

  GpioSource& source;
  bool opened = false;
  int lastCharacter = 0;
  // Pointer position and two buttons as the previous waitInput saw them.
  std::array<int32_t, 4> waitPointer{};
};
