// The process-wide Screen and the three pixel stores. See Screen.h.
#include "gfx2d/Screen.h"

#include "gfx2d/PixelSpans.h"

Screen screen = {.writePixel = writePixelPlain};

void writePixelPlain(uint16_t* destination, uint16_t colour) { *destination = colour; }

void writePixelMix(uint16_t* destination, uint16_t colour) {
  *destination = mixPixel(*destination, colour, screen.blendValue);
}

void writePixelAdd(uint16_t* destination, uint16_t colour) {
  *destination = addPixel(*destination, colour, screen.blendValue);
}

void setBlendValue(int32_t v) {
  int32_t value = static_cast<int16_t>(static_cast<uint16_t>(v));
  if (value > 255) value = 255;
  if (value < -255) value = -255;
  screen.blendValue = value;
  screen.writePixel = value == 0 ? writePixelPlain : value < 0 ? writePixelMix : writePixelAdd;
}
