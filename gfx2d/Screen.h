// The Screen: the process-wide 2D display state every drawing routine reads.
//
// Owns the clip rectangle, the frame buffer addresses, the blend state and the pixel-store routine,
// plus the colour conversions between colour numbers (R + 256 G + 65536 B) and RGB565. Does not own
// the frame buffers (upper memory) nor start the display (the display device does that).
#pragma once

#include <cstdint>

// The current pixel store: plain, mix or add, by the blend value.
using WritePixelRoutine = void (*)(uint16_t* destination, uint16_t colour);

struct Screen {
  int32_t blendValue = 0;  // -255 ... 255: 0 plain, negative mix, positive add
  uint16_t* frontPixels = nullptr;
  int32_t deviceFd = 0;
  int32_t screenWidth = 0;
  int32_t screenHeight = 0;
  int32_t clipX = 0;
  int32_t clipY = 0;
  int32_t clipWidth = 0;
  int32_t clipHeight = 0;
  int32_t pixelCount = 0;
  uint16_t* backPixels = nullptr;  // row pitch = screenWidth pixels
  WritePixelRoutine writePixel;
};

extern Screen screen;

// The RGB565 key colour of sprites: RGB(255, 0, 128).
inline constexpr uint16_t kSpriteKeyColour = 0xF810;
// The colour number of the sprite key, as files and commands give it.
inline constexpr int32_t kSpriteKeyNumber = 0x8000FF;

// Colour number (R + 256 G + 65536 B) to RGB565: the top 5, 6 and 5 bits of R, G and B.
constexpr uint16_t toRgb565(uint32_t c) {
  return static_cast<uint16_t>(((c << 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 19) & 0x001F));
}
// RGB565 back to a colour number; the low bits of each 8-bit channel come back as 0.
constexpr uint32_t fromRgb565(uint16_t p) {
  const uint32_t v = p;
  return ((v << 5) & 0xFC00) | ((v >> 11) << 3) | ((v << 19) & 0xF80000);
}

// Sets the Screen to width x height pixels with a full-screen clip, after checking that the size
// fits the fixed frame buffers (320 x 240 pixels); false, after a line saying why, when it does not.
bool setScreenGeometry(int32_t width, int32_t height);

// The three pixel stores. Mix and add read the blend value from the Screen.
void writePixelPlain(uint16_t* destination, uint16_t colour);
void writePixelMix(uint16_t* destination, uint16_t colour);
void writePixelAdd(uint16_t* destination, uint16_t colour);

// Truncates v to 16 bits (signed), clamps it to -255 ... 255 and selects the matching pixel store.
void setBlendValue(int32_t v);
