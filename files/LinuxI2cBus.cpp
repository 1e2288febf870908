// The i2c-dev transport: each transfer is one I2C_RDWR request holding one message.
#include "files/LinuxI2cBus.h"

#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Wraps an open i2c-dev descriptor as an I2cBus that owns it and closes it on destruction; each
// transfer sends one message in a single I2C_RDWR request.
class LinuxI2cBus final : public I2cBus {
 public:
  explicit LinuxI2cBus(int fd) : fd(fd) {}
  ~LinuxI2cBus() override { close(fd); }

  // With read set, length bytes from address fill bytes; otherwise they are sent. True only when
  // the ioctl succeeds.
  bool transfer(uint16_t address, bool read, uint8_t* bytes, uint16_t length) override {
    i2c_msg message{};
    message.addr = address;
    message.flags = read ? I2C_M_RD : 0;
    message.len = length;
    message.buf = bytes;
    i2c_rdwr_ioctl_data request{&message, 1};
    return ioctl(fd, I2C_RDWR, &request) >= 0;
  }

 private:
  int fd;
};

}  // namespace

std::unique_ptr<I2cBus> openLinuxI2cBus(const char* devicePath) {
  // O_CLOEXEC keeps the descriptor out of programs this process executes.
  const int fd = open(devicePath, O_RDWR | O_CLOEXEC);
  if (fd < 0) return nullptr;
  return std::make_unique<LinuxI2cBus>(fd);
}
