// Commands of primitives and screen saving. See PrimitiveCommands.h.
#include "commands/gfx2d/PrimitiveCommands.h"

#include <utility>

#include "gfx2d/GraphicsArguments.h"
#include "gfx2d/OpenGLRainbows.h"
#include "gfx2d/Primitives.h"
#include "gfx2d/Screen.h"
#include "registry/Services.h"

namespace {

// The number goes through a signed conversion, and its bits are then taken as unsigned. A negative
// colour such as -1 therefore becomes 0xFFFFFFFF before the reduction to RGB565.
uint16_t colourOf(Number c) { return toRgb565(static_cast<uint32_t>(toInt32(c))); }

}  // namespace

void cmdSetPixel(Number x, Number y, Number colour) { plotPixel(toFloatInt(x), toFloatInt(y), colourOf(colour)); }

void cmdDrawLine(Number x1, Number y1, Number x2, Number y2, Number colour) {
  drawLine(toFloatInt(x1), toFloatInt(y1), toFloatInt(x2), toFloatInt(y2), colourOf(colour));
}

void cmdFillRect(Number x1, Number y1, Number x2, Number y2, Number colour) {
  float left = toFloat(x1), top = toFloat(y1), right = toFloat(x2), bottom = toFloat(y2);
  // The corners may come in either order; the swaps make left <= right and top <= bottom.
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  // The size counts both edges. x1 = 10 and x2 = 3 give left 3 and width 10 - 3 + 1 = 8.
  fillRect(toInt32(left), toInt32(top), toInt32(right - left + 1.0f), toInt32(bottom - top + 1.0f), colourOf(colour));
}

Number cmdGetPixel(Number x, Number y) { return readPixel(toFloatInt(x), toFloatInt(y)); }

Number cmdSaveScreen(const RuntimeString& name) {
  Sprite grabbed;
  // Grabs the whole screen from (0, 0) into a temporary sprite.
  grabRect(grabbed, 0, 0, screen.screenWidth, screen.screenHeight);
  const bool ok = writeBmp(grabbed, name.cStr());
  // The temporary sprite is released whether or not the write succeeded.
  releaseSprite(grabbed);
  return toTruth(ok);
}

Number cmdSaveSprite(Number slot, const RuntimeString& name) {
  return withRenderer(kFalse, [&](OpenGLRainbows& rainbows) {
    const Sprite* s = rainbows.sprite(toSlot(slot));
    return s != nullptr ? toTruth(writeBmp(*s, name.cStr())) : kFalse;
  });
}
