// The desktop build's identification: no bus is opened, whatever I2C buses the machine has.
#include <gtest/gtest.h>

#include "commands/files/PlatformCommands.h"
#include "files/DeviceIdentification.h"

namespace {

TEST(HostIdentification, IdIsNoDataWithoutOpeningABus) {
  EXPECT_EQ(openIdentificationBus(), nullptr);
  EXPECT_STREQ(cmdPlatformInfo("id").cStr(), "NO_DATA");
  EXPECT_STREQ(cmdPlatformInfo("ID").cStr(), "NO_DATA");
}

}  // namespace
