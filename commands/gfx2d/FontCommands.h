// Commands of fonts and text. Thin: font numbers are clamped to 0 ... 15, positions go through
// single precision, texts are printed with the current font.
#pragma once

#include "runtime/Number.h"
#include "runtime/RuntimeString.h"

// Makes font n current and loads it from the file; a failed load installs the built-in font.
void cmdLoadFont(Number font, const RuntimeString& name);
// Makes font n current.
void cmdSetFont(Number font);
// Prints the text with the current font at (x, y).
void cmdPrintText(const RuntimeString& text, Number x, Number y);
// Prints the number in the runtime's number format at (x, y).
void cmdPrintNumber(Number value, Number x, Number y);
// The current font's cell width and height.
void cmdGetFontSize(Number& width, Number& height);
