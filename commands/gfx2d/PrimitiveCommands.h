// Commands of primitives and screen saving. Thin: coordinates go through single precision and
// are truncated, colours are converted to RGB565.
#pragma once

#include "runtime/Number.h"
#include "runtime/RuntimeString.h"

// Sets one pixel (relative to the clip origin, bounded by the screen).
void cmdSetPixel(Number x, Number y, Number colour);
// Draws a line with both end points.
void cmdDrawLine(Number x1, Number y1, Number x2, Number y2, Number colour);
// Fills the rectangle whose opposite corners are (x1, y1) and (x2, y2), both inside it.
void cmdFillRect(Number x1, Number y1, Number x2, Number y2, Number colour);
// The colour number of a pixel (channels with their low bits 0), 0 outside the screen.
Number cmdGetPixel(Number x, Number y);
// Saves the screen as a 24-bit BMP; 1 on success.
Number cmdSaveScreen(const RuntimeString& name);
// Saves a sprite slot as a 24-bit BMP; 1 on success, 0 for a slot outside 0 ... 65535.
Number cmdSaveSprite(Number slot, const RuntimeString& name);
