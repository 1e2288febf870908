// CanvasPresenter: shows the FrontBuffer in the page's canvas (element id "screen"), scaled by the
// largest whole factor that fits the browser window, with square pixels and no smoothing.
//
// Each RGB565 frame is widened to 8 bits a channel with the low bits 0 (as the replay harness's
// frame dumps do), so the page shows exactly the pixels a dump holds. Frames can also be handed
// to a callback (the page's test hooks), counted from 1 like the headless presenter's.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "gfx2d/host/Presenter.h"

class CanvasPresenter final : public Presenter {
 public:
  using FrameCallback = std::function<void(const uint8_t* rgba, int32_t width, int32_t height, uint64_t frame)>;

  bool open(int32_t width, int32_t height) override;
  void show(const uint16_t* pixels, int32_t width, int32_t height) override;

  // Called with every shown frame's RGBA pixels (row pitch = width).
  void setFrameCallback(FrameCallback callback) { onFrame = std::move(callback); }

  // RGB565 to RGBA, 8 bits a channel, low bits 0, alpha 255; pure, for tests.
  static void widen(const uint16_t* pixels, size_t count, uint8_t* rgba);

 private:
  FrameCallback onFrame;
  std::vector<uint8_t> rgba;
  std::vector<uint16_t> previous;  // the last frame drawn into the canvas
  uint64_t frames = 0;
};
