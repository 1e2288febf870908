// The text-input line: characters typed frame by frame edit the variable until START.
#include <gtest/gtest.h>

#include "commands/device/InputLineCommands.h"
#include "device/InputDevice.h"
#include "device/ReplayGpioSource.h"
#include "gfx2d/GraphicsFixture.h"

namespace {

class InputLine : public GraphicsFixture {
 protected:
  void play(const char* script) {
    source = std::make_unique<ReplayGpioSource>(parseReplayScript(script).steps);
    inputDevice = new InputDevice(*source);
    inputDevice->openGpio();
  }
  void TearDown() override {
    delete inputDevice;
    inputDevice = nullptr;
    GraphicsFixture::TearDown();
  }
  std::unique_ptr<ReplayGpioSource> source;
};

TEST_F(InputLine, AppendsEachPressOnceAndEndsAtStart) {
  // Frame 0 is shown before the first poll; then A, a gap, the stick held for two frames, START.
  play("hold 1\nhold 1 A\nhold 1\nhold 2 STICK\nhold 1\nhold 1 START\n");
  RuntimeString text("ab");
  cmdInputLine(text, 10, 20);
  EXPECT_STREQ(text.cStr(), "ab,9");
  EXPECT_EQ(source->frame(), 6u);  // one present before the first poll, one after each poll but the last
}

TEST_F(InputLine, NumberFormReadsTheTypedText) {
  play("hold 1\nhold 1 STICK\nhold 1\nhold 1 STICK\nhold 1 START\n");
  Number value = -1;
  cmdInputNumber(value, 0, 0);
  EXPECT_EQ(value, 99);
}

TEST_F(InputLine, FileNameFormStartsFromItsPrompt) {
  play("hold 1\nhold 1 B\nhold 1 START\n");
  RuntimeString text("ignored");
  cmdInputFileName(text);
  EXPECT_STREQ(text.cStr(), "File: ");
}

}  // namespace
