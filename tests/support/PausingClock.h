// A clock for tests of waits that should give the processor away: every reading advances it by one
// microsecond, and a pause jumps it to shortly before the due time, as a sleep on the desktop ends.
// A wait that sleeps reads it a few hundred times; one that spins, once per microsecond waited.
#pragma once

#include <cstdint>

#include "runtime/Clock.h"

class PausingClock final : public ClockSource {
 public:
  // How far before the due time a pause ends (the desktop's sleep ends 0.2 ms early).
  static constexpr int64_t kWakeEarlyMicroseconds = 200;

  ClockReading read() override {
    ++reads;
    now += 1;
    return {now / 1000000, static_cast<int32_t>(now % 1000000)};
  }
  void pauseUntilNear(Number dueMillis) override {
    ++pauses;
    const auto wake = static_cast<int64_t>(dueMillis * 1000.0) - kWakeEarlyMicroseconds;
    if (wake > now) now = wake;
  }

  int64_t now = int64_t{5000} * 1000000;  // microseconds
  int64_t reads = 0;
  int64_t pauses = 0;
};
