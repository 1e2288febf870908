// The button-word seam: where the 32-bit word of held controls comes from.
//
// The input device reads the word through a GpioSource and never asks what stands behind it: the
// handheld's GPIO device, the desktop keyboard and gamepad, a replay script, or nothing at all.
// The executable installs the source it wants before start-up; without one, the platform's own
// default is used (the GPIO device on the handheld, no controls on the desktop). This file owns the
// interface, the installed-source pointer and the empty source; it owns no device.
#pragma once

#include <cstdint>

// Bits of the button word (set while the control is held).
enum GpioButtonBit : uint32_t {
  kGpioUp = 1u << 0,
  kGpioUpLeft = 1u << 1,
  kGpioLeft = 1u << 2,
  kGpioDownLeft = 1u << 3,
  kGpioDown = 1u << 4,
  kGpioDownRight = 1u << 5,
  kGpioRight = 1u << 6,
  kGpioUpRight = 1u << 7,
  kGpioStart = 1u << 8,
  kGpioSelect = 1u << 9,
  kGpioL = 1u << 10,
  kGpioR = 1u << 11,
  kGpioA = 1u << 12,
  kGpioB = 1u << 13,
  kGpioX = 1u << 14,
  kGpioY = 1u << 15,
  kGpioVolumeUp = 1u << 16,
  kGpioVolumeDown = 1u << 17,
  kGpioStickPush = 1u << 18,
};

// The single direction bit for a pad held towards (dx, dy), each -1, 0 or 1 (y grows downwards);
// 0 when both are 0. Two arrows held together give the diagonal bit alone, as the pad does.
uint32_t directionBit(int dx, int dy);

class GpioSource {
 public:
  virtual ~GpioSource() = default;
  // Makes the device ready; false when it is missing (every later read then fails).
  virtual bool open() = 0;
  // Reads the current word; false for a failed or short read (the caller treats it as no control).
  virtual bool read(uint32_t& word) = 0;
  // Releases the device; a later open may make it ready again.
  virtual void close() {}
  // Called once per presented frame, before that frame's poll: frame-based sources advance here.
  virtual void beginFrame() {}
};

// No controls: opens, and every read gives an all-released word.
class NoGpioSource final : public GpioSource {
 public:
  bool open() override { return true; }
  bool read(uint32_t& word) override {
    word = 0;
    return true;
  }
};

// The installed source, or the platform's default when none is installed.
GpioSource& gpioSource();
// Installs a source (not owned; it must outlive the input device); null restores the default.
void setGpioSource(GpioSource* source);
// The platform's default source (defined once per platform).
GpioSource& platformGpioSource();
