// The frame command and the timing commands.
#include "runtime/FrameCommands.h"

#include "gfx3d/SceneCommands.h"
#include "runtime/Clock.h"
#include "runtime/RuntimeError.h"
#include "runtime/Services.h"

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

  // Buttons: poll the button device once and mark the input state fresh.

  if (frameTiming.exitComboEnabled != 0) {
    // Buttons: read the button state; volume-down and volume-up both held -> raiseRuntimeError(kNormalEnd).
  }

  // Buttons: read the button state (refreshes the joystick view).
  // 3D: clear the scene's per-frame flag.
  resetScene3DFrameFlag();
  // Renderer: presentFrame() shows and restores the BackBuffer and paces; a result of 0 would
  // end the program with raiseRuntimeError(kNormalEnd).

  // Per-frame drawing state for the next frame, in this order:
  // Blend: plain blend mode with 3D colour factor 1.0, as cmdSetBlendMode(0).
  // Renderer: draw ScreenSlot 0 (the background) at the origin.
  // Renderer: reset the viewport to the full screen.
  // 3D: stored texture mode 0, as cmdSetTextureMode(0).
  cmdSetTextureMode(0);
}

Number cmdMillis() { return clockMillis() - frameTiming.clockOrigin; }

Number cmdFrameTime() {
  const Number elapsed = clockMillis() - frameTiming.previousFrameTime;
  return elapsed > 0 ? elapsed : 1.0;
}

void cmdSleep(Number milliseconds) { clockSource().sleepMillis(toUInt32(milliseconds)); }

void cmdSetExitCombo(Number enabled) { frameTiming.exitComboEnabled = enabled != 0 ? 1 : 0; }

void cmdSetScreenMode(Number, Number, Number) {
  // Renderer: the mode request goes to the renderer, which ignores it on this platform.
  for (int frame = 0; frame < 5; ++frame) cmdPresentFrame();
}
