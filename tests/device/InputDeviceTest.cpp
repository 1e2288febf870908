// The input device: decoding the button word, the key table, key scans and typed characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeGpioSource.h"
#include "device/InputDevice.h"
#include "device/KeyScan.h"

namespace {

// One row of the pad table: a button word and the X and Y axes that decoding it must give.
struct AxisCase {
  const char* name;
  uint32_t word;
  int axisX;
  int axisY;
};

class DecodeAxes : public ::testing::TestWithParam<AxisCase> {};

TEST_P(DecodeAxes, GivesThePadDirection) {
  const JoystickState j = decodeButtons(GetParam().word);
  EXPECT_EQ(j.axisX, GetParam().axisX);
  EXPECT_EQ(j.axisY, GetParam().axisY);
}

// A diagonal bit alone sets both axes. Up together with UpRight stays straight up, but Up together
// with Right gives no direction at all, and each opposite pair cancels to zero.
INSTANTIATE_TEST_SUITE_P(Pad, DecodeAxes,
                         ::testing::ValuesIn(std::vector<AxisCase>{
                             {"Nothing", 0, 0, 0},
                             {"Up", kGpioUp, 0, -1},
                             {"Down", kGpioDown, 0, 1},
                             {"Left", kGpioLeft, -1, 0},
                             {"Right", kGpioRight, 1, 0},
                             {"UpLeftAlone", kGpioUpLeft, -1, -1},
                             {"DownRightAlone", kGpioDownRight, 1, 1},
                             {"UpWithUpRight", kGpioUp | kGpioUpRight, 0, -1},
                             {"UpWithRightCancelsBoth", kGpioUp | kGpioRight, 0, 0},
                             {"LeftAndRightCancel", kGpioLeft | kGpioRight, 0, 0},
                             {"UpAndDownCancel", kGpioUp | kGpioDown, 0, 0},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

// Each single bit must set exactly one of the 32 buttons and leave the other 31 at 0.
TEST(DecodeButtons, MapsTheButtonBitsAndShoulders) {
  const struct {
    uint32_t bit;
    int button;
  } cases[] = {{kGpioA, kButtonA},
               {kGpioB, kButtonB},
               {kGpioX, kButtonX},
               {kGpioY, kButtonY},
               {kGpioStickPush, kButtonStickPush},
               {kGpioStart, kButtonStart},
               {kGpioSelect, kButtonSelect},
               {kGpioVolumeDown, kButtonVolumeDown},
               {kGpioVolumeUp, kButtonVolumeUp},
               {kGpioL, kButtonL},
               {kGpioR, kButtonR}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    const JoystickState j = decodeButtons(c.bit);
    for (int n = 0; n < 32; ++n) EXPECT_EQ(j.buttons[n], n == c.button ? 1 : 0) << "button " << n;
  }
  // L and R also drive axisRX, at -1 and +1, and the two volume buttons drive axisRZ in the same
  // way. A zero word leaves every hat at kPovCentred.
  EXPECT_EQ(decodeButtons(kGpioR).axisRX, 1);
  EXPECT_EQ(decodeButtons(kGpioL).axisRX, -1);
  EXPECT_EQ(decodeButtons(kGpioVolumeDown).axisRZ, 1);
  EXPECT_EQ(decodeButtons(kGpioVolumeUp).axisRZ, -1);
  const JoystickState fresh = decodeButtons(0);
  for (int32_t pov : fresh.pov) EXPECT_EQ(pov, kPovCentred);
}

struct KeyCase {
  int code;
  uint32_t downWith;
};

// Several buttons drive two codes each: Y drives 17 and 58, X drives 29 and 31, A drives 30 and
// 44, and B drives 32 and 45. Code 1 needs both volume bits, while 201 and 209 each follow one
// volume bit alone.
TEST(KeyTable, EachKeyFollowsItsButtonAndNothingElse) {
  const KeyCase cases[] = {
      {1, kGpioVolumeDown | kGpioVolumeUp},
      {15, kGpioSelect},
      {17, kGpioY},
      {58, kGpioY},
      {28, kGpioStart},
      {29, kGpioX},
      {31, kGpioX},
      {30, kGpioA},
      {44, kGpioA},
      {32, kGpioB},
      {45, kGpioB},
      {42, kGpioL},
      {54, kGpioR},
      {57, kGpioStickPush},
      {200, kGpioUp},
      {201, kGpioVolumeDown},
      {203, kGpioLeft},
      {205, kGpioRight},
      {208, kGpioDown},
      {209, kGpioVolumeUp},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code));
    // Each code must be down with its word and up with a zero word.
    EXPECT_TRUE(keyInTable(c.code, decodeButtons(c.downWith)));
    EXPECT_FALSE(keyInTable(c.code, decodeButtons(0)));
  }
  // Escape needs both volume buttons; each one alone is Page Up or Page Down.
  EXPECT_FALSE(keyInTable(1, decodeButtons(kGpioVolumeDown)));
  EXPECT_FALSE(keyInTable(1, decodeButtons(kGpioVolumeUp)));
  // Codes outside the table are never down, whatever is held.
  for (int code : {0, 2, 46, 100, 202, 255}) EXPECT_FALSE(keyInTable(code, decodeButtons(0x7FFFF))) << code;
}

// This device is not published in inputDevice, so these tests call its methods directly.
class InputDeviceTest : public ::testing::Test {
 protected:
  InputDeviceTest() : device(source) { device.openGpio(); }

  FakeGpioSource source;
  InputDevice device;
};

// Two calls give two reads, and the second one sees the cleared word, so keyDown keeps no cached
// state.
TEST_F(InputDeviceTest, KeyDownReadsTheDeviceAfreshEveryCall) {
  source.word = kGpioB;
  EXPECT_TRUE(device.keyDown(45));
  source.word = 0;
  EXPECT_FALSE(device.keyDown(45));
  EXPECT_EQ(source.reads, 2);
}

// Codes 30 and 44 both follow A, so they must move through the same events. Code 45 follows B,
// which is never held here, so it stays kKeyStillUp in every frame.
TEST_F(InputDeviceTest, HeldKeyIsAHitInItsFirstScanOnly) {
  KeyScan scan;
  const struct {
    uint32_t word;
    Number event;
  } frames[] = {{kGpioA, kKeyWentDown}, {kGpioA, kKeyStillDown}, {kGpioA, kKeyStillDown},
                {0, kKeyWentUp},        {0, kKeyStillUp},        {kGpioA, kKeyWentDown}};
  int n = 0;
  for (const auto& frame : frames) {
    SCOPED_TRACE("scan " + std::to_string(n++));
    source.word = frame.word;
    scan.scan(device);
    EXPECT_EQ(scan.event(30), frame.event);
    EXPECT_EQ(scan.event(44), frame.event);
    // keyDown.element holds 1 only while A is in the word, whatever the event says.
    EXPECT_EQ(scan.keyDown.element(30), frame.word != 0 ? 1 : 0);
    EXPECT_EQ(scan.event(45), kKeyStillUp);
  }
}

TEST_F(InputDeviceTest, EveryWholeKeyboardQueryReadsTheDeviceOnce) {
  // A scan, a typed character and "any key" each look at all 256 key codes, from one word.
  KeyScan scan;
  // One scan reads the source once and must still raise both the B code and the Right code.
  source.word = kGpioB | kGpioRight;
  scan.scan(device);
  EXPECT_EQ(source.reads, 1);
  EXPECT_EQ(scan.event(KeyCode::kX), kKeyWentDown);
  EXPECT_EQ(scan.event(KeyCode::kRight), kKeyWentDown);
  source.reads = 0;
  EXPECT_EQ(device.readCharacter(), ' ');
  EXPECT_EQ(source.reads, 1);
  source.reads = 0;
  EXPECT_TRUE(device.anyKeyDown());
  EXPECT_EQ(source.reads, 1);
}

// Left and Right cancel when the word is decoded, so neither of their codes goes down.
TEST_F(InputDeviceTest, OppositeDirectionsInOneScanGiveNoHit) {
  KeyScan scan;
  source.word = kGpioLeft | kGpioRight;
  scan.scan(device);
  EXPECT_EQ(scan.event(203), kKeyStillUp);
  EXPECT_EQ(scan.event(205), kKeyStillUp);
}

TEST(KeyScanDeathTest, ReadingAnEventBeforeTheFirstScanIsAnArrayError) {
  KeyScan scan;
  // Reading an event before any scan exits the process with code 8 and prints "runtime error 8".
  EXPECT_EXIT(scan.event(30), ::testing::ExitedWithCode(8), "runtime error 8");
}

// While Start stays held, the calls after the first give 0. Only a release followed by a new press
// types the 10 again.
TEST_F(InputDeviceTest, ReadCharacterTypesOncePerPress) {
  source.word = kGpioStart;
  EXPECT_EQ(device.readCharacter(), 10);
  EXPECT_EQ(device.readCharacter(), 0);
  EXPECT_EQ(device.readCharacter(), 0);
  source.word = 0;
  EXPECT_EQ(device.readCharacter(), 0);
  source.word = kGpioStart;
  EXPECT_EQ(device.readCharacter(), 10);
}

// Only Start, B, A and the stick push type a character. The other buttons, and the directions,
// give 0.
TEST_F(InputDeviceTest, ReadCharacterOfEachButton) {
  const struct {
    uint32_t word;
    int character;
  } cases[] = {{kGpioStart, 10},
               {kGpioB, ' '},
               {kGpioA, ','},
               {kGpioStickPush, '9'},
               {kGpioX, 0},
               {kGpioY, 0},
               {kGpioSelect, 0},
               {kGpioL, 0},
               {kGpioR, 0},
               {kGpioUp, 0},
               // L never turns a character into a control code: the unshifted one stays.
               {kGpioL | kGpioB, ' '},
               {kGpioL | kGpioStart, 10},
               {kGpioL | kGpioA, ','},
               {kGpioR | kGpioA, ','}};
  for (const auto& c : cases) {
    SCOPED_TRACE("word " + std::to_string(c.word));
    source.word = 0;
    device.readCharacter();  // forget the previous character
    source.word = c.word;
    EXPECT_EQ(device.readCharacter(), c.character);
  }
}

TEST(CharacterForCode, TranslatesAndDropsControlCodes) {
  // Each pair is a code and the character it must give: 14 gives 8, both 28 and 156 give 10, and
  // 32, 44, 57 and 127 pass through unchanged. Every other code listed, 128 included, gives 0.
  const int cases[][2] = {{14, 8},  {28, 10}, {156, 10}, {29, 0},  {42, 0}, {54, 0}, {56, 0}, {58, 0},    {69, 0},
                          {221, 0}, {32, 32}, {44, 44},  {57, 57}, {1, 0},  {15, 0}, {31, 0}, {127, 127}, {128, 0}};
  for (const auto& c : cases) EXPECT_EQ(characterForCode(c[0]), c[1]) << "code " << c[0];
}

// When the open fails, the device reports it once, and each later poll prints a read error without
// touching the source. gpioBits stays 0 and joystickCount stays 1.
TEST(InputDeviceFailures, MissingDeviceReportsOnceAndEveryPollReadsNothing) {
  FakeGpioSource source;
  source.openSucceeds = false;
  source.word = kGpioA;
  InputDevice device(source);
  testing::internal::CaptureStdout();
  device.openGpio();
  device.pollGpio();
  device.pollGpio();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "GPIO OPEN FAIL\nGPIO READ ERROR\nGPIO READ ERROR\n");
  EXPECT_EQ(device.gpioBits, 0u);
  EXPECT_EQ(device.joystickCount, 1);
  EXPECT_EQ(source.reads, 0);
}

// A failed read sets gpioBits to zero instead of keeping kGpioA from the poll before it.
TEST(InputDeviceFailures, FailedReadClearsTheWord) {
  FakeGpioSource source;
  InputDevice device(source);
  device.openGpio();
  source.word = kGpioA;
  device.pollGpio();
  EXPECT_EQ(device.gpioBits, kGpioA);
  source.readSucceeds = false;
  testing::internal::CaptureStdout();
  device.pollGpio();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "GPIO READ ERROR\n");
  EXPECT_EQ(device.gpioBits, 0u);
}

// Each frame poll counts one frame on the source and sets pointerBlocked to 1. exitComboHeld holds
// only while both volume bits are in the word.
TEST_F(InputDeviceTest, FramePollAdvancesTheSourceAndBlocksThePointer) {
  device.pointerBlocked = 0;
  source.word = kGpioVolumeUp | kGpioVolumeDown;
  device.pollForFrame();
  EXPECT_EQ(source.frames, 1);
  EXPECT_EQ(device.pointerBlocked, 1);
  EXPECT_TRUE(device.exitComboHeld());
  source.word = kGpioVolumeUp;
  device.pollForFrame();
  EXPECT_FALSE(device.exitComboHeld());
}

TEST_F(InputDeviceTest, CloseMarksThePointerVisible) {
  device.closeGpio();
  EXPECT_EQ(device.pointerVisible, 1);
}

// A screen of 80 by 60 limits the pointer to 79 and 59. Under the larger screen that follows, the
// stored Y stays 59 and the X of -5 is raised to 0.
TEST_F(InputDeviceTest, PointerClampsIntoTheScreenAndKeepsTheClampedValue) {
  device.clampPointer(80, 60);
  EXPECT_EQ(device.pointerX, 79);
  EXPECT_EQ(device.pointerY, 59);
  device.pointerX = -5;
  device.clampPointer(320, 240);
  EXPECT_EQ(device.pointerX, 0);
  EXPECT_EQ(device.pointerY, 59);
}

TEST_F(InputDeviceTest, WaitInputReturnsAtOnceForAHeldButton) {
  source.word = kGpioB;
  device.waitInput(false, 320, 240);
  // With B held, waitInput returns after its first read.
  EXPECT_EQ(source.reads, 1) << "the first pass's one read finds B";
}

TEST_F(InputDeviceTest, WaitInputGivesUpAfterEightEmptyPasses) {
  device.waitInput(false, 320, 240);  // the first call notices the pointer as new
  source.reads = 0;
  device.waitInput(false, 320, 240);
  // With nothing held, the second call makes eight passes and reads once in each before it gives
  // up.
  EXPECT_EQ(source.reads, 8) << "one read a pass";
}

TEST(WaitInputDeathTest, BothVolumeButtonsEndTheProgramWhenTheComboIsEnabled) {
  FakeGpioSource source;
  InputDevice device(source);
  device.openGpio();
  source.word = kGpioVolumeUp | kGpioVolumeDown;
  // With the combo enabled, both volume buttons held end the process with exit code 0.
  EXPECT_EXIT(device.waitInput(true, 320, 240), ::testing::ExitedWithCode(0), "");
}

}  // namespace
