// The handheld's frame wait: nothing. The handheld runs this program alone, and the pacer's spin on
// the clock is the wait itself.
#include "runtime/FrameWait.h"

void pauseBeforeMonotonicTime(Number) {}
