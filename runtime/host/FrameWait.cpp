// The desktop's frame wait: an absolute sleep on CLOCK_MONOTONIC that ends a little before the
// frame is due; the pacer spins on the clock for the rest, so frames stay as evenly spaced as a
// pure spin would make them while the processor is free for everyone else.
#include "runtime/FrameWait.h"

#include <time.h>

#include <cerrno>
#include <cmath>

namespace {

// How long before the due time the sleep ends. A sleeping thread wakes some tens of microseconds
// after its time on an idle desktop (the default timer slack is 50 microseconds); the spin covers
// that and the wake-up, and costs this much processor time per frame (1 % of a 50 Hz frame period).
constexpr Number kSpinMillis = 0.2;

}  // namespace

void pauseBeforeMonotonicTime(Number dueMillis) {
  const Number wakeMillis = dueMillis - kSpinMillis;
  if (!(wakeMillis > 0) || !std::isfinite(wakeMillis)) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const Number nowMillis = static_cast<Number>(now.tv_sec) * 1000.0 + static_cast<Number>(now.tv_nsec) / 1e6;
  if (wakeMillis <= nowMillis) return;
  // A frame is never more than a second away at any frame rate above 1; cap what a bad value
  // could make us sleep.
  const Number targetMillis = wakeMillis - nowMillis > 2000.0 ? nowMillis + 2000.0 : wakeMillis;
  const Number wholeSeconds = std::floor(targetMillis / 1000.0);
  timespec wake{};
  wake.tv_sec = static_cast<time_t>(wholeSeconds);
  wake.tv_nsec = static_cast<long>((targetMillis - wholeSeconds * 1000.0) * 1e6);
  if (wake.tv_nsec >= 1000000000L) wake.tv_nsec = 999999999L;
  // An absolute sleep resumes towards the same time after a signal.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
  }
}
