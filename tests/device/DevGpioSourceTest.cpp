// The GPIO device node source: four-byte reads, short reads and a missing node.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "device/console/DevGpioSource.h"

namespace {

TEST(DevGpioSource, ReadsFourBytesAndFailsOnAShortRead) {
  char path[] = "/tmp/gpio-test-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  const uint32_t word = 0x00012345;
  ASSERT_EQ(write(fd, &word, 4), 4);
  ASSERT_EQ(write(fd, "xy", 2), 2);  // a trailing half word
  close(fd);

  DevGpioSource source(path);
  ASSERT_TRUE(source.open());
  uint32_t read = 0;
  EXPECT_TRUE(source.read(read));
  EXPECT_EQ(read, word);
  EXPECT_FALSE(source.read(read));
  EXPECT_EQ(read, 0u);
  source.close();
  EXPECT_FALSE(source.read(read));
  unlink(path);
}

TEST(DevGpioSource, MissingNodeFailsToOpenAndToRead) {
  DevGpioSource source("/nonexistent/GPIO");
  EXPECT_FALSE(source.open());
  uint32_t read = 7;
  EXPECT_FALSE(source.read(read));
  EXPECT_EQ(read, 0u);
}

}  // namespace
