// The platform's part of the frame wait: how long the processor may be given away before a frame
// is due on the monotonic clock.
//
// The frame pacer spins on the clock until a frame is due. On the desktop, where other programs
// share the processor, most of that wait is slept (runtime/host/); on the handheld, which runs this
// program alone, the wait stays a spin (runtime/console/). Only the monotonic clock source calls
// this; virtual clocks never sleep.
#pragma once

#include "runtime/Number.h"

// Returns shortly before CLOCK_MONOTONIC reaches dueMillis (milliseconds since its zero), or at once
// when that is already near or past. Never returns after having slept past the due time on purpose;
// a busy system may wake it late.
void pauseBeforeMonotonicTime(Number dueMillis);
