// Presenters: how the desktop shows the FrontBuffer (a window, or nothing at all).
//
// The executable chooses one and installs it with setPresenter before start-up; the runtime only
// sees the display-device operations, which call the installed presenter. Without one, frames are
// composed but not shown (as the headless presenter does).
#pragma once

#include <cstdint>

class Presenter {
 public:
  virtual ~Presenter() = default;
  // Prepares to show width x height frames; false (after a line saying why) if it cannot.
  virtual bool open(int32_t width, int32_t height) = 0;
  // Shows one frame of RGB565 pixels (row pitch = width).
  virtual void show(const uint16_t* pixels, int32_t width, int32_t height) = 0;
};

// Installs the presenter the host display uses (not owned; null for none).
void setPresenter(Presenter* presenter);
Presenter* currentPresenter();
