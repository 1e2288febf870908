// Frame pacing on the runtime clock.
#include "runtime/FramePacer.h"

#include "runtime/Clock.h"

void FramePacer::limitFrameRate(int fps) { framePeriod = fps <= 0 ? 2.0 : 1000.0 / fps; }

void FramePacer::start() { frameDue = readClockMillis(); }

Number FramePacer::waitForFrame() {
  const Number started = readClockMillis();
  Number now = started;
  // Sleep through most of the wait where the platform lets us, then spin for the rest.
  if (frameDue >= now) clockSource().pauseUntilNear(frameDue);
  while (frameDue >= now) now = readClockMillis();
  frameDue += framePeriod;
  if (framePeriod > 0) {
    while (now > frameDue) frameDue += framePeriod;
  }
  return now - started + 1.0;
}
