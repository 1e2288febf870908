// A started 320 x 240 display with a renderer, on a virtual clock, for pixel-exact tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "device/UpperMemory.h"
#include "gfx2d/OpenGLRainbows.h"
#include "gfx2d/Screen.h"
#include "registry/Services.h"
#include "runtime/Clock.h"
#include "support/TestTempPath.h"

class GraphicsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    setClockSource(&clock);
    renderer = new OpenGLRainbows();
    ASSERT_TRUE(renderer->initDisplay(nullptr, 320, 240, 0, 60, 0));
  }
  void TearDown() override {
    delete renderer;
    renderer = nullptr;
    setBlendValue(0);
    setClockSource(nullptr);
  }

  static uint16_t pixelAt(int32_t x, int32_t y) { return screen.backPixels[y * screen.screenWidth + x]; }
  static void setPixelAt(int32_t x, int32_t y, uint16_t v) { screen.backPixels[y * screen.screenWidth + x] = v; }
  static int32_t countPixels(uint16_t v) {
    int32_t n = 0;
    for (int32_t i = 0; i < screen.pixelCount; ++i) n += screen.backPixels[i] == v;
    return n;
  }

  // A w x h sprite in slot n whose pixel (x, y) is value(x, y).
  template <typename F>
  Sprite& makeSprite(int32_t n, int32_t w, int32_t h, F value) {
    Sprite& s = renderer->sprites[n];
    releaseSprite(s);
    s.pixels = static_cast<uint16_t*>(UpperMalloc(w * h * 2));
    s.rowFlags = static_cast<uint8_t*>(UpperCalloc(h));
    s.width = w;
    s.height = h;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        s.pixels[y * w + x] = value(x, y);
        if (s.pixels[y * w + x] == kSpriteKeyColour) s.rowFlags[y] = s.hasTransparency = 1;
      }
    renderer->setSlotSizes(n, w, h);
    return s;
  }

  // A scratch file of the running test's own.
  static std::string tempPath(const std::string& name) { return testTempPath(name); }

  VirtualClock clock{100};
};
