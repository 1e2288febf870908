// Commands of the renderer. See RendererCommands.h.
#include "commands/gfx2d/RendererCommands.h"

#include "commands/gfx2d/SpriteCommands.h"
#include "commands/runtime/FrameCommands.h"
#include "files/FileResolver.h"
#include "gfx2d/DisplayDevice.h"
#include "gfx2d/GraphicsArguments.h"
#include "gfx2d/OpenGLRainbows.h"
#include "gfx2d/RasterizerLink.h"
#include "registry/Services.h"

void cmdSetViewport(Number x, Number y, Number width, Number height) {
  withRenderer([&](OpenGLRainbows& rainbows) {
    resetRasterizerFrameFlag();
    rainbows.setViewport(toInt32(x), toInt32(y), toInt32(width), toInt32(height));
  });
}

void cmdGetScreenSize(Number& width, Number& height) {
  width = height = 0;
  withRenderer([&](const OpenGLRainbows& rainbows) {
    width = rainbows.screenWidth;
    height = rainbows.screenHeight;
  });
}

void cmdLimitFrameRate(Number fps) {
  withRenderer([&](OpenGLRainbows& rainbows) { rainbows.limitFrameRate(toInt32(fps)); });
}

Number cmdGetDisplayFlag() {
  return withRenderer(kFalse, [](const OpenGLRainbows& rainbows) { return toTruth(rainbows.displayFlag != 0); });
}

void cmdLoadBackground(const RuntimeString& name) {
  withRenderer([&](OpenGLRainbows& rainbows) {
    const ResolvedFile file = openDataFile(name.cStr());
    if (!file || !rainbows.loadScreenSlot(kBackgroundSlot, file) || rainbows.screenSlots[kBackgroundSlot].height == 0) {
      rainbows.releaseScreenSlot(kBackgroundSlot);
      clearBackBuffer();
      return;
    }
    rainbows.drawScreenSlot(kBackgroundSlot);
  });
}

void cmdClearBackground() {
  withRenderer([](OpenGLRainbows& rainbows) {
    rainbows.releaseScreenSlot(kBackgroundSlot);
    clearBackBuffer();
  });
}

void cmdGrabBackground() {
  withRenderer([](OpenGLRainbows& rainbows) { rainbows.grabScreenSlot(kBackgroundSlot); });
}

void cmdFadeToImage(const RuntimeString& name) {
  withRenderer([&](OpenGLRainbows& rainbows) {
    const ResolvedFile file = openDataFile(name.cStr());
    if (!file) return;
    rainbows.loadScreenSlot(kFadeSlot, file);
    rainbows.releaseScreenSlot(kBackgroundSlot);
    clearBackBuffer();
    constexpr Number kFadeMillis = 1500;
    const Number end = OpenGLRainbows::now() + kFadeMillis;
    float m = 0.9f;
    do {
      // Each present restores a black BackBuffer, so the additive weight alone sets the brightness.
      cmdSetBlendMode(1.0f - m);
      rainbows.drawScreenSlot(kFadeSlot);
      cmdPresentFrame();
      m = static_cast<float>((end - OpenGLRainbows::now()) / kFadeMillis);
    } while (m > 0.0f && m < 1.0f);
    cmdSetBlendMode(0);
    rainbows.drawScreenSlot(kFadeSlot);
    cmdPresentFrame();
    rainbows.releaseScreenSlot(kFadeSlot);
    rainbows.loadScreenSlot(kBackgroundSlot, file);  // the same file, read again from its start
    // The last present restored the BackBuffer while no background was loaded, so it is black: put
    // the picture in now, or the caller's next frame would show it missing.
    rainbows.drawScreenSlot(kBackgroundSlot);
  });
}
