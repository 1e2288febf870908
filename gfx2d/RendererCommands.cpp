// Commands of the renderer. See RendererCommands.h.
#include "gfx2d/RendererCommands.h"

#include "files/FileResolver.h"
#include "gfx2d/DisplayDevice.h"
#include "gfx2d/GraphicsArguments.h"
#include "gfx2d/OpenGLRainbows.h"
#include "gfx2d/RasterizerLink.h"
#include "runtime/Services.h"

void cmdSetViewport(Number x, Number y, Number width, Number height) {
  if (renderer == nullptr) return;
  if (rasterizerLink.resetFrameFlag != nullptr) rasterizerLink.resetFrameFlag();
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
