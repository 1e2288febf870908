// emscripten's SDL: keys with a character (letters, Enter, Tab, Escape, Space) sit at their code;
// the others have codes of the form scan code | 1 << 30 and sit at scan code | 1024.
#include "device/host/SdlKeyState.h"

#include <SDL.h>

const uint8_t* sdlKeyState(int* count) { return SDL_GetKeyboardState(count); }

int sdlKeyStateIndex(int key) {
  constexpr int kScanCodeMask = 1 << 30;
  if ((key & kScanCodeMask) == 0) return key;
  const int scanCode = key & ~kScanCodeMask;
  return scanCode < 1024 ? scanCode | 1024 : -1;
}
