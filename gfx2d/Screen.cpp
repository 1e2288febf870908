// The process-wide Screen, the three pixel stores and the target set-up. See Screen.h.
#include "gfx2d/Screen.h"

#include <cstdio>

#include "device/UpperMemory.h"
#include "gfx2d/PixelSpans.h"

Screen screen;

// The blend value is ignored, and the parameter is left unnamed so that all three stores share the
// WritePixelRoutine signature.
void writePixelPlain(uint16_t* destination, uint16_t colour, int32_t) { *destination = colour; }

void writePixelMix(uint16_t* destination, uint16_t colour, int32_t blendValue) {
  *destination = mixPixel(*destination, colour, blendValue);
}

void writePixelAdd(uint16_t* destination, uint16_t colour, int32_t blendValue) {
  *destination = addPixel(*destination, colour, blendValue);
}

bool setScreenGeometry(Screen& target, int32_t width, int32_t height) {
  // The byte count is widened to 64 bits before the comparison, so a size such as 65536 x 65536
  // cannot wrap to a small number and pass the check.
  if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height * 2 > kFrameBufferBytes) {
    std::printf("The display supports up to 320 x 240 pixels, not %d x %d\n", width, height);
    std::fflush(stdout);
    return false;
  }
  target.screenWidth = width;
  target.screenHeight = height;
  // Rows are packed, so pitch equals width, which keeps the screenWidth <= pitch rule that holds()
  // checks.
  target.pitch = width;
  target.clipX = 0;
  target.clipY = 0;
  target.clipWidth = width;
  target.clipHeight = height;
  target.pixelCount = width * height;
  return true;
}

Screen drawingTarget(uint16_t* pixels, int32_t width, int32_t height, int32_t pitch) {
  Screen target;
  target.backPixels = pixels;
  target.screenWidth = width;
  target.screenHeight = height;
  target.pitch = pitch;
  target.clipWidth = width;
  target.clipHeight = height;
  target.pixelCount = width * height;
  return target;
}

void setBlendValue(Screen& target, int32_t v) {
  // Only the low 16 bits count, read as signed: 65535 becomes -1 (mix), and 300 stays 300 and is
  // then clamped to 255.
  int32_t value = static_cast<int16_t>(static_cast<uint16_t>(v));
  if (value > 255) value = 255;
  if (value < -255) value = -255;
  target.blendValue = value;
  // Zero selects plain, a negative value selects mix, and a positive value selects add.
  target.writePixel = value == 0 ? writePixelPlain : value < 0 ? writePixelMix : writePixelAdd;
}
