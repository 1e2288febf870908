// The handheld's button word, read from the GPIO device node.
//
// Owns the device descriptor. The node is opened non-blocking, so a read never waits; every read
// must deliver exactly four bytes, anything else is a failed read.
#pragma once

#include "device/GpioSource.h"

class DevGpioSource final : public GpioSource {
 public:
  explicit DevGpioSource(const char* devicePath = "/dev/GPIO") : path(devicePath) {}
  ~DevGpioSource() override { close(); }

  bool open() override;
  bool read(uint32_t& word) override;
  void close() override;

 private:
  const char* path;
  int fd = -1;
};
