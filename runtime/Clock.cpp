// Clock sources: the monotonic clock of the desktop and the virtual clock of tests and replays.
#include "runtime/Clock.h"

#include <time.h>

#include <cerrno>

#include "runtime/FrameWait.h"

void ClockSource::sleepMillis(uint32_t milliseconds) {
  timespec remaining{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  // A signal handler may interrupt the sleep; the rest of it is still owed.
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

ClockReading MonotonicClock::read() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return {static_cast<int64_t>(now.tv_sec), static_cast<int32_t>(now.tv_nsec / 1000)};
}

void MonotonicClock::pauseUntilNear(Number dueMillis) { pauseBeforeMonotonicTime(dueMillis); }

VirtualClock::VirtualClock(int64_t stepMicroseconds, ClockReading start)
    : step(stepMicroseconds), now(start.seconds * 1000000 + start.microseconds) {}

ClockReading VirtualClock::read() {
  now += step;
  return {now / 1000000, static_cast<int32_t>(now % 1000000)};
}

void VirtualClock::advance(int64_t microseconds) { now += microseconds; }

namespace {

MonotonicClock monotonicClock;
ClockSource* installedSource = nullptr;

}  // namespace

ClockSource& clockSource() { return installedSource != nullptr ? *installedSource : monotonicClock; }

void setClockSource(ClockSource* source) { installedSource = source; }

Number readClockMillis(int64_t baseSeconds, int32_t baseMicroseconds) {
  const ClockReading reading = clockSource().read();
  return static_cast<Number>(reading.seconds - baseSeconds) * 1000.0 +
         static_cast<Number>(reading.microseconds - baseMicroseconds) / 1000.0;
}
