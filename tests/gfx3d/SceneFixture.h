// A started 320 x 240 display with a renderer and a 3D state, for pixel tests of 3D drawing.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "device/UpperMemory.h"
#include "gfx2d/BitmapFont.h"
#include "gfx2d/OpenGLRainbows.h"
#include "gfx2d/Primitives.h"
#include "gfx2d/Screen.h"
#include "gfx2d/SpriteCommands.h"
#include "gfx3d/GlTarget.h"
#include "gfx3d/Rainbows3D.h"
#include "runtime/Clock.h"
#include "runtime/Services.h"

class SceneFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    setClockSource(&clock);
    renderer = new OpenGLRainbows();
    ASSERT_TRUE(renderer->initDisplay(nullptr, 320, 240, 0, 60, 0));
    rainbows3D = new Rainbows3D(renderer);
    buildDefaultFont(renderer->fonts[0]);
    currentFont = 0;
    cmdSetBlendMode(0);
  }
  void TearDown() override {
    delete rainbows3D;
    rainbows3D = nullptr;
    destroyGlContext();
    delete renderer;
    renderer = nullptr;
    setGlFrameBuffer(nullptr, 0, 0);
    setBlendValue(0);
    setClockSource(nullptr);
  }

  static uint16_t pixelAt(int32_t x, int32_t y) { return screen.backPixels[y * screen.screenWidth + x]; }

  // A w x h sprite in slot n whose pixel (x, y) is value(x, y).
  template <typename F>
  static void makeSprite(int32_t n, int32_t w, int32_t h, F value) {
    Sprite& s = renderer->sprites[n];
    releaseSprite(s);
    s.pixels = static_cast<uint16_t*>(UpperMalloc(w * h * 2));
    s.rowFlags = static_cast<uint8_t*>(UpperCalloc(h));
    s.width = w;
    s.height = h;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) s.pixels[y * w + x] = value(x, y);
    renderer->setSlotSizes(n, w, h);
  }

  // Saves the BackBuffer as a BMP named name in the folder $GFX3D_PICTURES, when that is set, so
  // a person can look at what a test drew.
  static void savePicture(const char* name) {
    const char* folder = std::getenv("GFX3D_PICTURES");
    if (folder == nullptr) return;
    const std::string path = std::string(folder) + "/" + name;
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
      writeBmpPixels(file, screen.backPixels, screen.screenWidth, screen.screenHeight);
      std::fclose(file);
    }
  }

  VirtualClock clock{100};
};
