// Frame pacing and the timing commands, on a virtual clock so every wait ends after a known number
// of readings.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "commands/device/InputCommands.h"
#include "commands/runtime/FrameCommands.h"
#include "device/ExitCombo.h"
#include "runtime/Clock.h"
#include "runtime/FramePacer.h"
#include "support/PausingClock.h"

namespace {

class OnVirtualClock : public testing::Test {
 protected:
  void SetUp() override {
    setClockSource(&clock);
    frameTiming = FrameTiming{};
  }
  void TearDown() override { setClockSource(nullptr); }
  // 100 microseconds pass with every reading.
  VirtualClock clock{100};
};

TEST(FramePacerRate, PeriodFromFramesPerSecond) {
  const struct {
    int fps;
    Number period;
  } cases[] = {{60, 1000.0 / 60}, {50, 20}, {1, 1000}, {0, 2}, {-5, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fps);
    FramePacer pacer;
    pacer.limitFrameRate(c.fps);
    EXPECT_EQ(pacer.framePeriod, c.period);
  }
}

using FramePacing = OnVirtualClock;

TEST_F(FramePacing, HoldsFramesOnePeriodApart) {
  FramePacer pacer;
  pacer.limitFrameRate(50);
  pacer.start();
  const Number begin = pacer.frameDue;
  Number shownAt[4];
  for (Number& t : shownAt) {
    const Number spent = pacer.waitForFrame();
    EXPECT_GE(spent, 1.0);
    t = readClockMillis();
  }
  // The first frame is due at once; each later one waits for its 20 ms slot.
  EXPECT_LT(shownAt[0] - begin, 1.0);
  for (int n = 1; n < 4; ++n) {
    EXPECT_GE(shownAt[n] - begin, 20.0 * n) << n;
    EXPECT_LT(shownAt[n] - begin, 20.0 * n + 1.0) << n;
  }
}

TEST_F(FramePacing, ALateFrameIsFollowedByOneImmediateFrameNotABurst) {
  FramePacer pacer;
  pacer.limitFrameRate(50);
  pacer.start();
  pacer.waitForFrame();
  clock.advance(105 * 1000);  // a frame that took more than five periods
  const Number lateStart = readClockMillis();
  pacer.waitForFrame();  // shown at once
  EXPECT_LT(readClockMillis() - lateStart, 1.0);
  EXPECT_GT(pacer.frameDue, readClockMillis());
  EXPECT_LE(pacer.frameDue - readClockMillis(), 20.0);
  const Number before = readClockMillis();
  pacer.waitForFrame();  // waits for its slot again
  EXPECT_GT(readClockMillis() - before, 1.0);
}

// On the desktop's own clock the wait is mostly slept: the thread gives the processor away at every
// frame (a spin on the clock, which never enters the kernel, never does), and frames are still
// never shown before they are due.
TEST(FramePacingOnTheMonotonicClock, GivesTheProcessorAwayAndNeverShowsAFrameEarly) {
  FramePacer pacer;
  pacer.limitFrameRate(50);
  pacer.start();
  pacer.waitForFrame();
  rusage before{};
  getrusage(RUSAGE_THREAD, &before);
  constexpr int kFrames = 5;
  for (int n = 0; n < kFrames; ++n) {
    const Number due = pacer.frameDue;
    pacer.waitForFrame();
    EXPECT_GT(readClockMillis(), due) << n;
  }
  rusage after{};
  getrusage(RUSAGE_THREAD, &after);
  EXPECT_GE(after.ru_nvcsw - before.ru_nvcsw, kFrames) << "each frame's wait sleeps";
}

using TimingCommands = OnVirtualClock;

TEST_F(TimingCommands, MillisCountsFromTheEndOfStartUp) {
  clock.advance(5'000'000);
  resetFrameClocks();
  EXPECT_LT(cmdMillis(), 1.0);
  clock.advance(40'000);
  EXPECT_NEAR(cmdMillis(), 40.0, 1.0);
}

TEST_F(TimingCommands, FrameTimeIsTheFrameBeforeTheLastPresent) {
  resetFrameClocks();
  cmdPresentFrame();
  clock.advance(20'000);
  cmdPresentFrame();
  clock.advance(3'000);
  // Measured from the start of the present before the last one: 20 ms frame + 3 ms since.
  EXPECT_NEAR(cmdFrameTime(), 23.0, 0.5);
}

TEST_F(TimingCommands, FrameTimeIsNeverZeroOrNegative) {
  VirtualClock stopped(0);
  setClockSource(&stopped);
  resetFrameClocks();
  cmdPresentFrame();
  EXPECT_EQ(cmdFrameTime(), 1.0);
  frameTiming.previousFrameTime += 50;  // a clock reading before the previous frame
  EXPECT_EQ(cmdFrameTime(), 1.0);
}

TEST_F(TimingCommands, SleepPassesTheClockSource) {
  const Number before = readClockMillis();
  cmdSleep(1500);
  EXPECT_NEAR(readClockMillis() - before, 1500.0, 0.5);
  const Number again = readClockMillis();
  cmdSleep(-3);  // unsigned conversion: no sleep
  EXPECT_LT(readClockMillis() - again, 0.5);
}

TEST_F(TimingCommands, ScreenModeShowsFiveFrames) {
  resetFrameClocks();
  const Number before = frameTiming.currentFrameTime;
  cmdSetScreenMode(1, 640, 480);
  // Five presents, one clock reading each.
  EXPECT_NEAR(frameTiming.currentFrameTime - before, 0.5, 1e-9);
  EXPECT_NEAR(frameTiming.currentFrameTime - frameTiming.previousFrameTime, 0.1, 1e-9);
}

TEST(ExitCombo, FollowsTheTruthOfTheArgument) {
  cmdSetExitCombo(0);
  EXPECT_FALSE(exitComboEnabled);
  cmdSetExitCombo(-0.5);
  EXPECT_TRUE(exitComboEnabled);
  cmdSetExitCombo(NAN);
  EXPECT_TRUE(exitComboEnabled);
}

TEST(WaitUntil, SleepsThroughTheWaitInsteadOfSpinning) {
  PausingClock clock;
  setClockSource(&clock);
  frameTiming = FrameTiming{};
  resetFrameClocks();
  const Number end = cmdMillis() + 2000;
  clock.reads = 0;
  cmdWaitUntil(end);
  const Number endedAt = cmdMillis();
  setClockSource(nullptr);
  EXPECT_GE(endedAt, end);
  EXPECT_LT(endedAt, end + 0.01);
  // The last 0.2 ms are spun, one reading a microsecond; a spin through the whole wait reads two
  // million times.
  EXPECT_LT(clock.reads, 2 * PausingClock::kWakeEarlyMicroseconds);
}

// Replays depend on it: on a virtual clock (whose pause does nothing) the wait takes exactly the
// readings of a spin on cmdMillis, so the clock stands where the spin would have left it.
TEST_F(OnVirtualClock, WaitUntilEndsAtTheReadingASpinEndsAt) {
  VirtualClock spinning{100};
  setClockSource(&spinning);
  resetFrameClocks();
  const Number spinEnd = cmdMillis() + 2000;
  while (cmdMillis() < spinEnd) {
  }
  setClockSource(&clock);
  frameTiming = FrameTiming{};
  resetFrameClocks();
  cmdWaitUntil(cmdMillis() + 2000);
  EXPECT_EQ(clock.nowMicroseconds(), spinning.nowMicroseconds());
}

}  // namespace
