// The 3D side of the 2D layer's rasterizer hooks. None of them creates the GL context: a program
// that never draws in 3D never has one, and hooks that concern GL state do nothing without it.
#include "gfx3d/RasterizerHooks.h"

#include "gfx2d/RasterizerLink.h"
#include "gfx2d/Screen.h"
#include "gfx3d/GlTarget.h"
#include "gfx3d/Rainbows3D.h"
#include "gfx3d/Scene.h"
#include "rasterizer/Gl.h"

namespace {

// The scene the hooks act on: the one connected last, until it is disconnected.
Rainbows3D* connectedScene = nullptr;

void attachFrameBuffer(int32_t width, int32_t height, uint16_t* pixels) { setGlFrameBuffer(pixels, width, height); }

void probeExtensionsNow() {
  if (connectedScene != nullptr && glContextExists()) probeExtensions(*connectedScene);
}

void resetFrameFlag() {
  if (connectedScene != nullptr) connectedScene->sceneThisFrame = false;
}

void deleteTextures(int32_t count, const uint32_t* names) {
  if (!glContextExists() || count <= 0) return;
  glDeleteTextures(count, names);
}

void setCurrentColour(float r, float g, float b, float a) {
  if (glContextExists()) glColor4f(r, g, b, a);
}

}  // namespace

void connectRasterizerHooks(Rainbows3D& scene) {
  connectedScene = &scene;
  rasterizerLink.attachFrameBuffer = attachFrameBuffer;
  rasterizerLink.probeExtensions = probeExtensionsNow;
  rasterizerLink.deleteTextures = deleteTextures;
  rasterizerLink.setCurrentColour = setCurrentColour;
  rasterizerLink.resetFrameFlag = resetFrameFlag;
  if (screen.backPixels != nullptr) setGlFrameBuffer(screen.backPixels, screen.screenWidth, screen.screenHeight);
}

void disconnectRasterizerHooks(const Rainbows3D& scene) {
  if (connectedScene == &scene) connectedScene = nullptr;
}
