// The frame command and the timing commands.
#include "commands/runtime/FrameCommands.h"

#include "commands/gfx2d/SpriteCommands.h"
#include "device/ExitCombo.h"
#include "device/InputDevice.h"
#include "gfx2d/OpenGLRainbows.h"
#include "gfx2d/RasterizerLink.h"
#include "registry/Services.h"
#include "runtime/Clock.h"
#include "runtime/RuntimeError.h"

FrameTiming frameTiming;

namespace {

// The runtime clock: milliseconds since the renderer's time base, which is never moved from zero.
Number clockMillis() { return readClockMillis(); }

}  // namespace

void resetFrameClocks() {
  const Number now = clockMillis();
  frameTiming.currentFrameTime = now;
  frameTiming.previousFrameTime = now;
  frameTiming.clockOrigin = now;
}

void cmdPresentFrame() {
  frameTiming.previousFrameTime = frameTiming.currentFrameTime;
  frameTiming.currentFrameTime = clockMillis();

  withInput([](InputDevice& input) {
    input.pollForFrame();
    if (exitComboEnabled && input.exitComboHeld()) raiseRuntimeError(kNormalEnd);
  });

  // 3D: clear the scene's per-frame flag.
  resetRasterizerFrameFlag();
  withRenderer([](OpenGLRainbows& rainbows) {
    if (rainbows.presentFrame() == 0) raiseRuntimeError(kNormalEnd);
  });

  // Per-frame drawing state for the next frame, in this order:
  cmdSetBlendMode(0);
  withRenderer([](OpenGLRainbows& rainbows) {
    rainbows.drawScreenSlot(kBackgroundSlot);
    rainbows.setViewport(0, 0, 0, 0);
  });
}

Number cmdMillis() { return clockMillis() - frameTiming.clockOrigin; }

Number cmdFrameTime() {
  const Number elapsed = clockMillis() - frameTiming.previousFrameTime;
  return elapsed > 0 ? elapsed : 1.0;
}

void cmdSleep(Number milliseconds) { clockSource().sleepMillis(toUInt32(milliseconds)); }

void cmdWaitUntil(Number millis) {
  // The comparison is the spin's own, so the wait ends at the same reading; the pause only takes
  // the clock's zero into account. A source may wake early (the browser caps one pause), so it is
  // asked again until the time has come.
  while (cmdMillis() < millis) clockSource().pauseUntilNear(millis + frameTiming.clockOrigin);
}

void cmdSetScreenMode(Number, Number, Number) {
  // Renderer: the mode request goes to the renderer, which ignores it on this platform.
  for (int frame = 0; frame < 5; ++frame) cmdPresentFrame();
}
