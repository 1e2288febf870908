// The joystick and key commands as a program sees them, on a device with a set word.
#include <gtest/gtest.h>

#include "FakeGpioSource.h"
#include "commands/device/InputCommands.h"
#include "device/InputDevice.h"
#include "registry/Services.h"

namespace {

// Each test builds its own device, opens it and publishes it through the global inputDevice that
// the commands read. The destructor clears that pointer again, which the test without a fixture
// relies on when it asserts the registry is empty.
class InputCommandsTest : public ::testing::Test {
 protected:
  InputCommandsTest() : device(source) {
    device.openGpio();
    inputDevice = &device;
  }
  ~InputCommandsTest() override { inputDevice = nullptr; }

  // Sets the word and polls once, so the button state the device keeps matches the word before any
  // command reads it.
  void hold(uint32_t word) {
    source.word = word;
    device.pollGpio();
  }

  FakeGpioSource source;
  InputDevice device;
};

TEST_F(InputCommandsTest, AxesAreDividedBy32767) {
  // Right sets axisX to 1 and R sets axisRX to 1, and the axis commands divide each by 32767,
  // while Y stays 0.
  hold(kGpioRight | kGpioR);
  EXPECT_DOUBLE_EQ(cmdJoystickAxisX(0), 1.0 / 32767);
  EXPECT_DOUBLE_EQ(cmdJoystickAxisY(0), 0);
  EXPECT_DOUBLE_EQ(cmdJoystickAxisRX(0), 1.0 / 32767);
  hold(kGpioUpLeft);
  EXPECT_DOUBLE_EQ(cmdJoystickAxisX(0), -1.0 / 32767);
  EXPECT_DOUBLE_EQ(cmdJoystickAxisY(0), -1.0 / 32767);
  // The outputs start at 9, so reading zeros shows the mouse command writes all four of them, even
  // with a direction held.
  Number x = 9, y = 9, b0 = 9, b1 = 9;
  cmdJoystickMouse(x, y, b0, b1);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(b0, 0);
  EXPECT_EQ(b1, 0);
}

TEST_F(InputCommandsTest, ButtonsHatAndNames) {
  hold(kGpioB);
  EXPECT_EQ(cmdJoystickButton(3, 1), 1);  // the joystick number is not used
  EXPECT_EQ(cmdJoystickButton(0, 0), 0);
  // -1, 32 and 1e12 all fall outside the 32 buttons, and each of them reads as not pressed.
  for (Number outside : {-1.0, 32.0, 1e12}) EXPECT_EQ(cmdJoystickButton(0, outside), 0) << outside;
  EXPECT_EQ(cmdJoystickPovX(0), 0);
  EXPECT_EQ(cmdJoystickPovY(0), 0);
  EXPECT_EQ(cmdJoystickCount(), 1);
  EXPECT_STREQ(cmdJoystickName(0).cStr(), "GP2X");
  EXPECT_STREQ(cmdJoystickName(1).cStr(), "");
  EXPECT_STREQ(cmdJoystickName(-1).cStr(), "");
  EXPECT_EQ(cmdGetPointerAxis(2), 0);
}

TEST_F(InputCommandsTest, KeyDownMasksTheCodeToEightBits) {
  source.word = kGpioB;
  EXPECT_EQ(cmdKeyDown(45), 1);
  // 45 + 256 is 301, and 301 & 255 is 45, so this reads the same key as the line before.
  EXPECT_EQ(cmdKeyDown(45 + 256), 1);
  EXPECT_EQ(cmdKeyDown(44), 0);
}

TEST_F(InputCommandsTest, InkeyGivesOneCharacterPerPress) {
  source.word = kGpioA;
  EXPECT_STREQ(cmdInkey().cStr(), ",");
  // The press has already typed its character, so a second call while A stays held gives the empty
  // string.
  EXPECT_STREQ(cmdInkey().cStr(), "");
}

TEST_F(InputCommandsTest, ScanThenEvents) {
  source.word = kGpioDown;
  cmdScanKeys();
  // The first scan that finds Down held reports 2 for code 208, and the next scan, with Down still
  // held, reports 1.
  EXPECT_EQ(cmdKeyEvent(208), 2);
  cmdScanKeys();
  EXPECT_EQ(cmdKeyEvent(208), 1);
}

TEST(InputCommandsWithoutDevice, AnswerNothing) {
  ASSERT_EQ(inputDevice, nullptr);
  EXPECT_EQ(cmdKeyDown(45), 0);
  EXPECT_EQ(cmdJoystickCount(), 0);
  EXPECT_STREQ(cmdInkey().cStr(), "");
  EXPECT_EQ(cmdJoystickAxisX(0), 0);
}

}  // namespace
