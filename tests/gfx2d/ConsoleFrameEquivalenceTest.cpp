// A whole frame drawn through the console display's register programming, executed by the Blitter
// model, must equal the same frame drawn by the desktop's software display, pixel for pixel, in both
// the BackBuffer and the FrontBuffer. Both work on the same upper memory, where the frame buffers sit
// at their physical addresses.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "device/UpperMemory.h"
#include "gfx2d/DisplayDevice.h"
#include "gfx2d/Screen.h"
#include "gfx2d/console/BlitterDisplay.h"
#include "support/ConsoleHardwareModel.h"

namespace {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;
constexpr int32_t kPixels = kWidth * kHeight;

uint16_t* backBuffer() { return static_cast<uint16_t*>(fromPhysical(kBackBufferPhysical)); }
uint16_t* frontBuffer() { return static_cast<uint16_t*>(fromPhysical(kFrontBufferPhysical)); }

uint16_t patternPixel(int32_t x, int32_t y, uint16_t salt) {
  return static_cast<uint16_t>((x * 7 + y * 131 + salt) * 2654435761u >> 16);
}

void fillFrame(uint16_t* frame, uint16_t value) {
  for (int32_t i = 0; i < kPixels; ++i) frame[i] = value;
}

uint32_t makePicture(int32_t w, int32_t h, const std::function<uint16_t(int32_t, int32_t)>& value) {
  auto* pixels = static_cast<uint16_t*>(UpperMalloc(static_cast<uint32_t>(w * h * 2)));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) pixels[y * w + x] = value(x, y);
  return toPhysical(pixels);
}

// One scene, given as display-device operations, drawn through either realisation.
struct Scene {
  uint32_t background, tiles, sprite;

  template <typename Device>
  void draw(Device& device) const {
    device.clear();
    device.copy(background, 0, 0, kWidth * 2, 0, 0, kWidth, kHeight);
    device.fill(17, 9, 101, 33, 0x07E0);
    device.fill(0, 200, 320, 40, 0x001F);
    device.fill(301, 1, 1, 1, 0xFFFF);
    for (int32_t i = 0; i < 12; ++i) {
      // Odd and even source and destination columns, partial rectangles of a tile sheet.
      device.copy(tiles, (i * 5) % 33, i % 7, 64 * 2, 3 + i * 25, 60 + (i % 3) * 31, 17 + i % 4, 21);
      device.keyed(sprite, i % 2, 0, 24 * 2, 10 + i * 23 + (i % 2), 150 - i, 23, 24, kSpriteKeyColour);
    }
    device.copy(tiles, 0, 0, 64 * 2, 319, 239, 1, 1);
    device.show();
    device.fill(40, 40, 50, 50, 0xF800);  // after the show: only in the BackBuffer
  }
};

struct HostDevice {
  Screen& target;
  void clear() { clearBackBuffer(target); }
  void copy(uint32_t s, int32_t sx, int32_t sy, int32_t st, int32_t dx, int32_t dy, int32_t w, int32_t h) {
    blitCopy(target, s, sx, sy, st, dx, dy, w, h);
  }
  void keyed(uint32_t s, int32_t sx, int32_t sy, int32_t st, int32_t dx, int32_t dy, int32_t w, int32_t h, uint16_t k) {
    blitKeyedCopy(target, s, sx, sy, st, dx, dy, w, h, k);
  }
  void fill(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t c) { blitFill(target, x, y, w, h, c); }
  void show() { showBackBuffer(target); }
};

struct ConsoleDevice {
  BlitterDisplay& d;
  void clear() { d.clearBackBuffer(); }
  void copy(uint32_t s, int32_t sx, int32_t sy, int32_t st, int32_t dx, int32_t dy, int32_t w, int32_t h) {
    d.blitCopy(s, sx, sy, st, dx, dy, w, h);
  }
  void keyed(uint32_t s, int32_t sx, int32_t sy, int32_t st, int32_t dx, int32_t dy, int32_t w, int32_t h, uint16_t k) {
    d.blitKeyedCopy(s, sx, sy, st, dx, dy, w, h, k);
  }
  void fill(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t c) { d.blitFill(x, y, w, h, c); }
  void show() { d.showBackBuffer(); }
};

TEST(ConsoleFrameEquivalence, WholeFrameMatchesTheSoftwareDisplayPixelForPixel) {
  Screen target;
  ASSERT_TRUE(startDisplay(target, kWidth, kHeight));
  resetUpperBlockTable();
  SimulatedPhysicalMemory memory;
  memory.add(kUpperPhysicalBase, kUpperSize, upperBase);
  std::vector<RegisterAccess> log;
  BlitterModel blitter{memory, log};
  ControlRegistersModel control{log};
  BlitterDisplay display{blitter, control};

  Scene scene;
  scene.background = makePicture(kWidth, kHeight, [](int32_t x, int32_t y) { return patternPixel(x, y, 4); });
  scene.tiles = makePicture(64, 40, [](int32_t x, int32_t y) { return patternPixel(x, y, 5); });
  scene.sprite = makePicture(24, 24, [](int32_t x, int32_t y) {
    const int32_t dx = x - 12, dy = y - 12;
    return dx * dx + dy * dy > 100 || (x + y) % 5 == 0 ? kSpriteKeyColour : patternPixel(x, y, 6);
  });

  HostDevice host{target};
  scene.draw(host);
  const std::vector<uint16_t> hostBack(backBuffer(), backBuffer() + kPixels);
  const std::vector<uint16_t> hostFront(frontBuffer(), frontBuffer() + kPixels);

  fillFrame(backBuffer(), 0x5555);
  fillFrame(frontBuffer(), 0xAAAA);
  ConsoleDevice console{display};
  scene.draw(console);

  int32_t backDiffer = 0, frontDiffer = 0;
  for (int32_t i = 0; i < kPixels; ++i) {
    backDiffer += backBuffer()[i] != hostBack[i];
    frontDiffer += frontBuffer()[i] != hostFront[i];
  }
  EXPECT_EQ(backDiffer, 0);
  EXPECT_EQ(frontDiffer, 0);
  // The scene is not trivial: the last fill lands after the show, so the two frames differ.
  EXPECT_NE(hostBack, hostFront);
  EXPECT_EQ(blitter.started.size(), 2u * (1 + 1 + 3 + 12 * 2 + 1 + 1 + 1));
  EXPECT_TRUE(blitter.faults.empty());
  resetUpperBlockTable();
}

}  // namespace
