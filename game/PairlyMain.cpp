// pairly: the game on the handheld or the desktop. On the desktop it opens a window played with
// the keyboard or a gamepad, and takes the engine's options (--headless, --replay SCRIPT, ...).
#include "game/Pairly.h"

int main(int argc, char** argv) { return runEngine(argc, argv, kPairlyDescription, gameMain); }
