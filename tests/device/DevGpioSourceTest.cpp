// The GPIO device node source: four-byte reads, short reads and a missing node.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "device/console/DevGpioSource.h"
#include "tests/files/ScratchDirectory.h"

namespace {

using DevGpioNode = ScratchDirectory;

TEST_F(DevGpioNode, ReadsFourBytesAndFailsOnAShortRead) {
  const uint32_t word = 0x00012345;
  std::string bytes(reinterpret_cast<const char*>(&word), 4);
  writeFile("GPIO", bytes + "xy");  // a trailing half word

  DevGpioSource source("GPIO");
  ASSERT_TRUE(source.open());
  uint32_t read = 0;
  EXPECT_TRUE(source.read(read));
  EXPECT_EQ(read, word);
  EXPECT_FALSE(source.read(read));
  EXPECT_EQ(read, 0u);
  source.close();
  EXPECT_FALSE(source.read(read));
}

TEST(DevGpioSource, MissingNodeFailsToOpenAndToRead) {
  DevGpioSource source("/nonexistent/GPIO");
  EXPECT_FALSE(source.open());
  uint32_t read = 7;
  EXPECT_FALSE(source.read(read));
  EXPECT_EQ(read, 0u);
}

}  // namespace
