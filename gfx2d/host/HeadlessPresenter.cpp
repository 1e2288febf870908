// HeadlessPresenter. See HeadlessPresenter.h.
#include "gfx2d/host/HeadlessPresenter.h"

// Ignores the frame size and always succeeds, since no window is opened.
bool HeadlessPresenter::open(int32_t, int32_t) { return true; }

void HeadlessPresenter::show(const uint16_t* pixels, int32_t width, int32_t height) {
  // Counted before the callback, so the first frame it receives is numbered 1.
  ++frames;
  if (onFrame) onFrame(pixels, width, height, frames);
}
