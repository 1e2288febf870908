// The frame command and the timing commands, with the frame-time state they keep.
//
// cmdPresentFrame is the heartbeat of the game loop: it records the frame times, polls the
// buttons, watches the exit button combination, has the renderer show the frame and hold the
// frame rate, and resets the per-frame drawing state. Pacing itself lives with the renderer
// (FramePacer), the exit-combination setting to the input device (device/ExitCombo.h); this file
// owns only the times.
#pragma once

#include <cstdint>

#include "runtime/Number.h"

// Frame-time state, all on the runtime clock in milliseconds.
struct FrameTiming {
  // Clock reading taken at the start of the last cmdPresentFrame.
  Number currentFrameTime = 0;
  // The value currentFrameTime had before that.
  Number previousFrameTime = 0;
  // Clock reading at the end of start-up; cmdMillis counts from here.
  Number clockOrigin = 0;
};

extern FrameTiming frameTiming;

// Sets the current and previous frame times and the millisecond origin to the clock reading.
void resetFrameClocks();

// Shows the frame, paces to the frame rate, polls the buttons and resets the per-frame state.
void cmdPresentFrame();
// Milliseconds since the end of start-up.
Number cmdMillis();
// Milliseconds since the frame before the last present began; 1.0 when that is 0 or negative.
Number cmdFrameTime();
// Gives the processor away for the given milliseconds (unsigned 32-bit).
void cmdSleep(Number milliseconds);
// Waits until cmdMillis reaches `millis`; nothing is drawn, polled or presented meanwhile. The
// clock source gives the processor away for most of the wait where it can (the desktop sleeps,
// the browser gets its page back), and the wait ends as a spin on cmdMillis would: a virtual
// clock sees exactly the readings of that spin, so replays stay the same.
void cmdWaitUntil(Number millis);
// Screen modes cannot change on this platform: the request is ignored and five frames are shown.
void cmdSetScreenMode(Number mode, Number width, Number height);
