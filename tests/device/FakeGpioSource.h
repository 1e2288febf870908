// A button source whose word the test sets directly, counting reads and frames.
#pragma once

#include "device/GpioSource.h"

class FakeGpioSource final : public GpioSource {
 public:
  bool open() override { return openSucceeds; }
  bool read(uint32_t& value) override {
    ++reads;
    value = word;
    return readSucceeds;
  }
  void beginFrame() override { ++frames; }

  uint32_t word = 0;
  bool openSucceeds = true;
  bool readSucceeds = true;
  int reads = 0;
  int frames = 0;
};
