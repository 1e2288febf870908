// The browser's frame wait: the game's loop gives the page back to the browser (emscripten's
// asynchronous unwinding) until the frame is due, so the page stays responsive, keys and sound
// arrive, and nothing spins. The browser's timers fire at or a little after their time, never
// before, so the sleep runs to the due time itself and the pacer's spin after it ends at once.
#include "runtime/FrameWait.h"

#include <emscripten.h>

#include <cmath>
#include <ctime>

void pauseBeforeMonotonicTime(Number dueMillis) {
  if (!std::isfinite(dueMillis)) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const Number nowMillis = static_cast<Number>(now.tv_sec) * 1000.0 + static_cast<Number>(now.tv_nsec) / 1e6;
  Number waitMillis = dueMillis - nowMillis;
  if (!(waitMillis > 0)) return;
  // A frame is never more than a second away at any frame rate above 1; cap what a bad value
  // could make us wait.
  if (waitMillis > 2000.0) waitMillis = 2000.0;
  emscripten_sleep(static_cast<unsigned>(std::ceil(waitMillis)));
}
