// The text-input line over a saved screen.
#include "commands/device/InputLineCommands.h"

#include "commands/gfx2d/FontCommands.h"
#include "commands/runtime/FrameCommands.h"
#include "device/InputDevice.h"
#include "gfx2d/OpenGLRainbows.h"
#include "registry/Services.h"

namespace {

constexpr int kScreenBackupSlot = 3;
// Polls without a character before the cursor blinks on or off.
constexpr int kIdlePollsPerBlink = 21;

// The line itself, once both the keyboard and the screen are there.
void editLine(InputDevice& input, OpenGLRainbows& rainbows, RuntimeString& text, Number x, Number y) {
  rainbows.grabScreenSlot(kScreenBackupSlot);
  rainbows.drawScreenSlot(kScreenBackupSlot);
  cmdPrintText(text, x, y);
  cmdPresentFrame();

  int idlePolls = 0;
  bool cursorShown = false;
  for (;;) {
    const int c = input.readCharacter();
    if (c == 10) break;
    if (c == 8) {
      if (!text.empty()) text.truncateAt(text.size() - 1);
    } else if (c != 0) {
      const char typed[2] = {static_cast<char>(c), '\0'};
      text.append(typed);
    } else if (++idlePolls >= kIdlePollsPerBlink) {
      cursorShown = !cursorShown;
      idlePolls = 0;
    }
    rainbows.drawScreenSlot(kScreenBackupSlot);
    cmdPrintText(cursorShown ? text + "_" : text, x, y);
    cmdPresentFrame();
  }
}

}  // namespace

void cmdInputLine(RuntimeString& text, Number x, Number y) {
  withInput([&](InputDevice& input) {
    withRenderer([&](OpenGLRainbows& rainbows) { editLine(input, rainbows, text, x, y); });
  });
}

void cmdInputNumber(Number& value, Number x, Number y) {
  RuntimeString text;
  cmdInputLine(text, x, y);
  value = parseNumber(text);
}

void cmdInputFileName(RuntimeString& text) {
  text = "File:";
  cmdInputLine(text, 0, 100);
}
