// The process-wide Screen and the three pixel stores. See Screen.h.
#include "gfx2d/Screen.h"

#include <cstdio>

#include "device/UpperMemory.h"
#include "gfx2d/PixelSpans.h"

Screen screen = {.writePixel = writePixelPlain};

void writePixelPlain(uint16_t* destination, uint16_t colour) { *destination = colour; }

void writePixelMix(uint16_t* destination, uint16_t colour) {
  *destination = mixPixel(*destination, colour, screen.blendValue);
}

void writePixelAdd(uint16_t* destination, uint16_t colour) {
  *destination = addPixel(*destination, colour, screen.blendValue);
}

bool setScreenGeometry(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height * 2 > kFrameBufferBytes) {
    std::printf("The display supports up to 320 x 240 pixels, not %d x %d\n", width, height);
    std::fflush(stdout);
    return false;
  }
  screen.screenWidth = width;
  screen.screenHeight = height;
  screen.clipX = 0;
  screen.clipY = 0;
  screen.clipWidth = width;
  screen.clipHeight = height;
  screen.pixelCount = width * height;
  return true;
}

void setBlendValue(int32_t v) {
  int32_t value = static_cast<int16_t>(static_cast<uint16_t>(v));
  if (value > 255) value = 255;
  if (value < -255) value = -255;
  screen.blendValue = value;
  screen.writePixel = value == 0 ? writePixelPlain : value < 0 ? writePixelMix : writePixelAdd;
}
