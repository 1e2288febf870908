// The text-input line: editing a text variable with the buttons, shown over the current screen.
//
// The screen as it was is kept in ScreenSlot 3 and drawn again under the text at every poll, so
// the line can grow and shrink over any picture. Each poll presents a frame.
#pragma once

#include "runtime/Number.h"
#include "runtime/RuntimeString.h"

// Edits `text` in place at (x, y) until a line end (START) is typed; a backspace removes the last
// character, also one that was there before the input began.
void cmdInputLine(RuntimeString& text, Number x, Number y);
// As cmdInputLine, starting from the empty text; the result is read as a Number.
void cmdInputNumber(Number& value, Number x, Number y);
// As cmdInputLine at (0, 100), starting from the text "File:".
void cmdInputFileName(RuntimeString& text);
