// The 2D fixture plus a 3D state and the built-in font, for pixel tests of 3D drawing.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "commands/gfx2d/SpriteCommands.h"
#include "gfx2d/BitmapFont.h"
#include "gfx2d/GraphicsFixture.h"
#include "gfx2d/Primitives.h"
#include "gfx3d/GlTarget.h"
#include "gfx3d/Rainbows3D.h"
#include "gfx3d/RendererAccess.h"

class SceneFixture : public GraphicsFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    if (HasFatalFailure()) return;
    rainbows3D = new Rainbows3D();
    attachRenderer(renderer);
    buildDefaultFont(renderer->fonts[0]);
    currentFont = 0;
    cmdSetBlendMode(0);
  }
  void TearDown() override {
    attachRenderer(nullptr);
    delete rainbows3D;
    rainbows3D = nullptr;
    destroyGlContext();
    setGlFrameBuffer(nullptr, 0, 0);
    GraphicsFixture::TearDown();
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
};
