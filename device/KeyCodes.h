// The key codes programs ask for: PC scan codes (set 1), an extended key as 128 + its code.
//
// One table for everyone who names a key: the input device's key table (which button makes which
// key down), the text input (which key types which character), the desktop keyboard source and
// the game. Only the codes the runtime gives a meaning to are named here.
#pragma once

namespace KeyCode {

inline constexpr int kEscape = 1;
inline constexpr int kBackspace = 14;
inline constexpr int kTab = 15;
inline constexpr int kW = 17;
inline constexpr int kEnter = 28;
inline constexpr int kLeftCtrl = 29;
inline constexpr int kA = 30;
inline constexpr int kS = 31;
inline constexpr int kD = 32;
inline constexpr int kLeftShift = 42;
inline constexpr int kZ = 44;
inline constexpr int kX = 45;
inline constexpr int kRightShift = 54;
inline constexpr int kLeftAlt = 56;
inline constexpr int kSpace = 57;
inline constexpr int kCapsLock = 58;
inline constexpr int kNumLock = 69;
inline constexpr int kPadEnter = 128 + 28;
inline constexpr int kUp = 128 + 72;
inline constexpr int kPageUp = 128 + 73;
inline constexpr int kLeft = 128 + 75;
inline constexpr int kRight = 128 + 77;
inline constexpr int kDown = 128 + 80;
inline constexpr int kPageDown = 128 + 81;
inline constexpr int kMenu = 128 + 93;

// Codes run from 0 to kCount - 1.
inline constexpr int kCount = 256;

}  // namespace KeyCode
