// FramePacer: holds the program to its frame rate by waiting on the runtime clock.
//
// Owns the pacing values (frameDue, framePeriod) that the renderer keeps. It only waits; what is
// shown and when input is polled belongs to the frame command and the renderer. The wait ends in a
// busy loop on the clock seam, so with a virtual clock it ends after a known number of readings;
// before that, the clock source may give the processor away until shortly before the frame is due
// (the desktop's monotonic clock does; virtual clocks and the handheld do not).
#pragma once

#include "runtime/Number.h"

class FramePacer {
 public:
  // framePeriod = 1000 / fps milliseconds; a rate of 0 or below gives a 2.0 ms period.
  void limitFrameRate(int fps);

  // The next frame may be shown from now on (frameDue = the current clock reading).
  void start();

  // Waits until the clock passes frameDue (sleeping first where the clock source can, spinning for
  // the last part), then advances frameDue by one period and, after a late frame, by further whole
  // periods until it is no longer behind the clock, so a late frame is followed by exactly one
  // immediate frame rather than a burst. Returns the milliseconds spent plus 1.0, never 0.
  Number waitForFrame();

  // Runtime-clock time in ms from which the next frame may be shown.
  Number frameDue = 0;
  // Milliseconds per frame.
  Number framePeriod = 2.0;
};
