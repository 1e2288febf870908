// Commands of fonts and text. See FontCommands.h.
#include "commands/gfx2d/FontCommands.h"

#include <algorithm>

#include "files/FileResolver.h"
#include "gfx2d/GraphicsArguments.h"
#include "gfx2d/OpenGLRainbows.h"
#include "registry/Services.h"

namespace {

// Out-of-range numbers are clamped rather than rejected: -3 becomes 0, and 99 becomes
// kFontSlotCount - 1.
int32_t clampFont(Number n) { return std::clamp(toInt32(n), 0, kFontSlotCount - 1); }

}  // namespace

void cmdLoadFont(Number font, const RuntimeString& name) {
  const int32_t n = clampFont(font);
  // This is set before the renderer is reached, so the font number becomes current even when no
  // renderer exists.
  currentFont = n;
  withRenderer([&](OpenGLRainbows& rainbows) {
    BitmapFont& slot = rainbows.font(n);
    const ResolvedFile file = openDataFile(name.cStr());
    // A file that does not resolve and a file that fails to load both fall through to the built-in
    // font.
    if (file && loadFont(slot, file.file(), file.path().c_str())) return;
    buildDefaultFont(slot);
  });
}

void cmdSetFont(Number font) { currentFont = clampFont(font); }

void cmdPrintText(const RuntimeString& text, Number x, Number y) {
  withRenderer([&](OpenGLRainbows& rainbows) {
    printText(rainbows.font(currentFont), text.cStr(), toFloatInt(x), toFloatInt(y));
  });
}

void cmdPrintNumber(Number value, Number x, Number y) { cmdPrintText(formatNumber(value), x, y); }

void cmdGetFontSize(Number& width, Number& height) {
  // Zeroed first, so with no renderer both outputs read 0.
  width = height = 0;
  withRenderer([&](OpenGLRainbows& rainbows) {
    width = rainbows.font(currentFont).glyphWidth;
    height = rainbows.font(currentFont).glyphHeight;
  });
}
