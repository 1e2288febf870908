// SDL 1.2 on the desktop: the key state array is indexed by the key code.
#include "device/host/SdlKeyState.h"

#include <SDL.h>

const uint8_t* sdlKeyState(int* count) { return SDL_GetKeyState(count); }

int sdlKeyStateIndex(int key) { return key; }
