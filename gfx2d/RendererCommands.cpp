// Commands of the renderer. See RendererCommands.h.
#include "gfx2d/RendererCommands.h"

#include "engine/FrameCommands.h"
#include "engine/Services.h"
#include "files/FileResolver.h"
#include "gfx2d/DisplayDevice.h"
#include "gfx2d/GraphicsArguments.h"
#include "gfx2d/OpenGLRainbows.h"
#include "gfx2d/RasterizerLink.h"
#include "gfx2d/SpriteCommands.h"

void cmdSetViewport(Number x, Number y, Number width, Number height) {
  if (renderer == nullptr) return;
  resetRasterizerFrameFlag();
  renderer->setViewport(toInt32(x), toInt32(y), toInt32(width), toInt32(height));
}

void cmdGetScreenSize(Number& width, Number& height) {
  width = renderer != nullptr ? renderer->screenWidth : 0;
  height = renderer != nullptr ? renderer->screenHeight : 0;
}

void cmdLimitFrameRate(Number fps) {
  if (renderer != nullptr) renderer->limitFrameRate(toInt32(fps));
}

Number cmdGetDisplayFlag() { return toTruth(renderer != nullptr && renderer->displayFlag != 0); }

void cmdLoadBackground(const RuntimeString& name) {
  if (renderer == nullptr) return;
  ResolvedName resolved;
  if (!resolveFileName(name.cStr(), resolved.path) || !renderer->loadScreenSlot(kBackgroundSlot, resolved.path) ||
      renderer->screenSlots[kBackgroundSlot].height == 0) {
    renderer->releaseScreenSlot(kBackgroundSlot);
    clearBackBuffer();
    return;
  }
  renderer->drawScreenSlot(kBackgroundSlot);
}

void cmdClearBackground() {
  if (renderer == nullptr) return;
  renderer->releaseScreenSlot(kBackgroundSlot);
  clearBackBuffer();
}

void cmdGrabBackground() {
  if (renderer != nullptr) renderer->grabScreenSlot(kBackgroundSlot);
}

void cmdFadeToImage(const RuntimeString& name) {
  if (renderer == nullptr) return;
  ResolvedName resolved;
  if (!resolveFileName(name.cStr(), resolved.path)) return;
  renderer->loadScreenSlot(kFadeSlot, resolved.path);
  renderer->releaseScreenSlot(kBackgroundSlot);
  clearBackBuffer();
  constexpr Number kFadeMillis = 1500;
  const Number end = OpenGLRainbows::now() + kFadeMillis;
  float m = 0.9f;
  do {
    // Each present restores a black BackBuffer, so the additive weight alone sets the brightness.
    cmdSetBlendMode(1.0f - m);
    renderer->drawScreenSlot(kFadeSlot);
    cmdPresentFrame();
    m = static_cast<float>((end - OpenGLRainbows::now()) / kFadeMillis);
  } while (m > 0.0f && m < 1.0f);
  cmdSetBlendMode(0);
  renderer->drawScreenSlot(kFadeSlot);
  cmdPresentFrame();
  renderer->releaseScreenSlot(kFadeSlot);
  renderer->loadScreenSlot(kBackgroundSlot, resolved.path);
  // The last present restored the BackBuffer while no background was loaded, so it is black: put
  // the picture in now, or the caller's next frame would show it missing.
  renderer->drawScreenSlot(kBackgroundSlot);
}
