// The Screen: a drawing target of the 2D layer, and the colour conversions.
//
// A Screen is what every drawing routine draws into and is handed as an argument: the BackBuffer
// (pixels and pitch), the screen size, the clip rectangle, the blend state and the pixel-store
// routine, beside the FrontBuffer address and device descriptor the display device keeps there. It
// owns none of the pixels: the display device points it at the frame buffers (upper memory), a test
// at a buffer of its own (drawingTarget).
//
// The process has one Screen of static storage, `screen`, which the renderer draws into and the 3D
// layer finds the BackBuffer in; drawing code never names it, it draws into the target it is given.
//
// What the drawing code relies on before it writes pixels: a clip rectangle that is not empty lies
// on the screen (setViewport keeps it there), and the screen lies in the pixels (screenWidth <= pitch).
#pragma once

#include <cstddef>
#include <cstdint>

// The pixel store of a blend value: plain, mix or add.
using WritePixelRoutine = void (*)(uint16_t* destination, uint16_t colour, int32_t blendValue);

// The three pixel stores. Mix and add weight the colour by the blend value they are given.
void writePixelPlain(uint16_t* destination, uint16_t colour, int32_t blendValue);
void writePixelMix(uint16_t* destination, uint16_t colour, int32_t blendValue);
void writePixelAdd(uint16_t* destination, uint16_t colour, int32_t blendValue);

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
  uint16_t* backPixels = nullptr;
  WritePixelRoutine writePixel = writePixelPlain;
  int32_t pitch = 0;  // pixels from one BackBuffer row to the next (screenWidth for the BackBuffer)

  // The BackBuffer pixel at screen position (x, y).
  uint16_t* pixelAt(int64_t x, int64_t y) const {
    return backPixels + static_cast<std::ptrdiff_t>(y) * pitch + static_cast<std::ptrdiff_t>(x);
  }
  // Stores colour at destination through the current pixel store.
  void store(uint16_t* destination, uint16_t colour) const { writePixel(destination, colour, blendValue); }
  // True when the w x h rectangle at screen position (x, y) lies on the screen, and the screen in
  // the pixels: what a drawing routine checks after clipping, before it writes.
  bool holds(int64_t x, int64_t y, int64_t w, int64_t h) const {
    return backPixels != nullptr && x >= 0 && y >= 0 && w >= 0 && h >= 0 && x + w <= screenWidth &&
           y + h <= screenHeight && screenWidth <= pitch;
  }
};

// The process-wide Screen: the renderer's target and the BackBuffer the 3D layer draws into.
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

// Sets the target to width x height pixels (pitch width) with a full-screen clip, after checking that
// the size fits the fixed frame buffers (320 x 240 pixels); false, after a line saying why, when it
// does not.
bool setScreenGeometry(Screen& target, int32_t width, int32_t height);

// A target of width x height pixels over pixels (rows pitch pixels apart, pitch >= width), with a
// full-screen clip and the plain store: for drawing into a picture of one's own.
Screen drawingTarget(uint16_t* pixels, int32_t width, int32_t height, int32_t pitch);

// Truncates v to 16 bits (signed), clamps it to -255 ... 255 and selects the matching pixel store.
void setBlendValue(Screen& target, int32_t v);
