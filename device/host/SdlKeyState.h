// SDL's key state array: how to get it and where it keeps a key. SDL 1.2 on the desktop indexes it
// by the key's code; the browser's SDL (emscripten's) names it differently and keeps keys without
// a character at their scan code plus 1024 (device/web/).
#pragma once

#include <cstdint>

// SDL's array of held keys (1 = held) and its length in `count`.
const uint8_t* sdlKeyState(int* count);

// The index of `key` (an SDLKey) in that array; -1 when it has none.
int sdlKeyStateIndex(int key);
