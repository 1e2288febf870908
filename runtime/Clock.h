// The clock seam: where the runtime clock's readings come from.
//
// The runtime reads time as whole seconds and microseconds (as a wall clock would give them) and
// works with differences from a time base. On the desktop the readings come from a monotonic clock,
// so a wall-clock jump cannot stall frame pacing; tests and the headless harness install a virtual
// clock that advances a fixed step per reading, so busy waits end and every run is identical.
#pragma once

#include <cstdint>

#include "runtime/Number.h"

struct ClockReading {
  int64_t seconds = 0;
  int32_t microseconds = 0;
};

class ClockSource {
 public:
  virtual ~ClockSource() = default;
  virtual ClockReading read() = 0;
  // Gives the processor away for the given milliseconds; a virtual clock just moves forward.
  virtual void sleepMillis(uint32_t milliseconds);
  // Gives the processor away until shortly before this source reads dueMillis (milliseconds since
  // its zero), where the platform allows; a waiter spins on read() for the rest. The default
  // returns at once without reading, so a virtual clock sees exactly the readings of a pure spin.
  virtual void pauseUntilNear(Number dueMillis) { static_cast<void>(dueMillis); }
};

// Readings from CLOCK_MONOTONIC.
class MonotonicClock final : public ClockSource {
 public:
  ClockReading read() override;
  // The platform's frame wait (runtime/FrameWait.h): on the desktop a sleep that ends shortly
  // before the due time; on the handheld, which runs this program alone, nothing (a pure spin).
  void pauseUntilNear(Number dueMillis) override;
};

// Starts at a fixed reading and advances by a fixed step at every read.
class VirtualClock final : public ClockSource {
 public:
  explicit VirtualClock(int64_t stepMicroseconds = 100, ClockReading start = {1000, 0});
  ClockReading read() override;
  void sleepMillis(uint32_t milliseconds) override { advance(int64_t{milliseconds} * 1000); }
  // Moves the clock forward without a read (a test's "time passes").
  void advance(int64_t microseconds);
  int64_t nowMicroseconds() const { return now; }

 private:
  int64_t step;
  int64_t now;
};

// The source all runtime clock readings use; a monotonic clock unless one is installed.
ClockSource& clockSource();
// Installs a source (not owned); null restores the monotonic clock.
void setClockSource(ClockSource* source);

// Milliseconds since the time base (baseSeconds, baseMicroseconds), fractional:
// (seconds difference x 1000) + (microseconds difference / 1000).
Number readClockMillis(int64_t baseSeconds = 0, int32_t baseMicroseconds = 0);
