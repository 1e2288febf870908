// The GPIO device node as a button source.
#include "device/console/DevGpioSource.h"

#include <fcntl.h>
#include <unistd.h>

bool DevGpioSource::open() {
  // Closes any earlier descriptor so reopening does not leak it.
  close();
  fd = ::open(path, O_RDWR | O_NONBLOCK);
  return fd >= 0;
}

bool DevGpioSource::read(uint32_t& word) {
  // Cleared first, so a failed or unopened read reports no buttons.
  word = 0;
  if (fd < 0) return false;
  uint32_t value = 0;
  if (::read(fd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) return false;
  word = value;
  return true;
}

void DevGpioSource::close() {
  if (fd >= 0) ::close(fd);
  fd = -1;
}
