// HeadlessPresenter: shows frames to nobody. Counts them and, when asked, hands each frame to a
// callback (the replay harness dumps frames this way).
#pragma once

#include <cstdint>
#include <functional>

#include "gfx2d/host/Presenter.h"

class HeadlessPresenter final : public Presenter {
 public:
  using FrameCallback = std::function<void(const uint16_t* pixels, int32_t width, int32_t height, uint64_t frame)>;

  bool open(int32_t width, int32_t height) override;
  void show(const uint16_t* pixels, int32_t width, int32_t height) override;

  // Called with every shown frame, counted from 1 (frames shown by display start-up included).
  void setFrameCallback(FrameCallback callback) { onFrame = std::move(callback); }
  uint64_t framesShown() const { return frames; }

 private:
  FrameCallback onFrame;
  uint64_t frames = 0;
};
