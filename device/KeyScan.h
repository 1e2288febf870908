// The key-scan arrays: which keys are down and what changed since the previous scan.
//
// Both arrays are created by the first scan (256 entries, all 0) and live until the program ends.
// Reading an event before the first scan is an array error, as for any undimensioned array.
#pragma once

#include "device/InputDevice.h"
#include "runtime/RuntimeArray.h"

// Key events after a scan.
inline constexpr Number kKeyWentDown = 2;
inline constexpr Number kKeyStillDown = 1;
inline constexpr Number kKeyWentUp = -1;
inline constexpr Number kKeyStillUp = 0;

class KeyScan {
 public:
  // Reads the device once and updates both arrays for every key code 0...255.
  void scan(InputDevice& device);
  // The event of `code` from the last scan (array rules: error 8 before the first scan).
  Number event(Number code) { return keyEvent.element(code); }

  NumberArray keyDown;
  NumberArray keyEvent;
};

// The process-wide key scan that cmdScanKeys and cmdKeyEvent share: created on first use, it lives
// until the program ends, as the arrays a game reads from it must.
KeyScan& keyScan();
