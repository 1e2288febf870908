// Commands of primitives and saving the display. Thin: coordinates go through single precision and
// are truncated, colours are converted to RGB565.
#pragma once

#include "runtime/Number.h"
#include "runtime/RuntimeString.h"

// Sets one pixel (relative to the clip origin, bounded by the display).
// On failure: nothing is drawn outside the screen.
void cmdSetPixel(Number x, Number y, Number colour);
// Draws a line with both end points.
// On failure: the part outside the screen is not drawn.
void cmdDrawLine(Number x1, Number y1, Number x2, Number y2, Number colour);
// Fills the rectangle whose opposite corners are (x1, y1) and (x2, y2), both inside it.
// On failure: the part outside the screen is not drawn.
void cmdFillRect(Number x1, Number y1, Number x2, Number y2, Number colour);
// The colour number of a pixel (channels with their low bits 0), 0 outside the screen.
// On failure: 0 outside the screen.
Number cmdGetPixel(Number x, Number y);
// Saves the screen as a 24-bit BMP; 1 on success.
// On failure: 0 when the file cannot be written.
Number cmdSaveScreen(const RuntimeString& name);
// Saves a sprite slot as a 24-bit BMP; 1 on success, 0 for a slot outside 0 ... 65535.
// On failure: 0 for a slot outside 0 ... 65535 or a file that cannot be written.
Number cmdSaveSprite(Number slot, const RuntimeString& name);
