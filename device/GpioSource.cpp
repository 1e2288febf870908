// The installed GPIO source and the pad's direction bits.
#include "device/GpioSource.h"

namespace {

GpioSource* installedSource = nullptr;

}  // namespace

uint32_t directionBit(int dx, int dy) {
  // Indexed [dy + 1][dx + 1].
  static constexpr uint32_t kBits[3][3] = {
      {kGpioUpLeft, kGpioUp, kGpioUpRight},
      {kGpioLeft, 0, kGpioRight},
      {kGpioDownLeft, kGpioDown, kGpioDownRight},
  };
  if (dx < -1 || dx > 1 || dy < -1 || dy > 1) return 0;
  return kBits[dy + 1][dx + 1];
}

GpioSource& gpioSource() { return installedSource != nullptr ? *installedSource : platformGpioSource(); }

void setGpioSource(GpioSource* source) { installedSource = source; }
