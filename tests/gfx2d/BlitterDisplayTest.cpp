// The console display's register programming, run against the Blitter and control-register models:
// dummy operation after every real one, odd-pixel bits, keyed copies, fills, the vertical-sync wait,
// the registers taken over and handed back, and a whole frame that must match the host realisation.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "device/UpperMemory.h"
#include "device/console/ControlRegisters.h"
#include "gfx2d/Screen.h"
#include "gfx2d/console/BlitterDisplay.h"
#include "support/CaseName.h"
#include "support/ConsoleHardwareModel.h"

namespace {

// The frame is 320 by 240 pixels of two bytes each, so a frame row is 640 bytes, which is the
// destination stride the copy tests expect.
constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;
constexpr int32_t kPixels = kWidth * kHeight;

// A pixel pattern that differs in every position, so a shifted copy cannot pass unnoticed.
uint16_t patternPixel(int32_t x, int32_t y, uint16_t salt) {
  // The linear term changes with every x and y step, and the unsigned multiply spreads that change
  // into the high bits kept by the shift and the 16-bit cast, so neighbouring pixels almost never
  // match and a copy that is off by one column or row gives wrong values.
  return static_cast<uint16_t>((x * 7 + y * 131 + salt) * 2654435761u >> 16);
}

// The frame buffers and a picture area at their physical places, in ordinary memory.
class BlitterDisplayTest : public ::testing::Test {
 protected:
  // The three host vectors are registered at their physical addresses, so the Blitter model reads
  // and writes them as frame buffers and picture area; the picture area is its pixel count times
  // two bytes. The back buffer is filled with 0x1111 and the front with 0x2222 so that any pixel
  // an operation should not touch can be recognised by those values later.
  void SetUp() override {
    memory.add(kFrontBufferPhysical, kFrameBufferBytes, front.data());
    memory.add(kBackBufferPhysical, kFrameBufferBytes, back.data());
    memory.add(kPicturesPhysical, static_cast<uint32_t>(pictures.size() * 2), pictures.data());
    fillFrame(backBuffer(), 0x1111);
    fillFrame(frontBuffer(), 0x2222);
  }
  // A fault logged by either model fails the test even if the test's own checks passed; gtest
  // streams the message only when the expectation fails, so front() is read only from a non-empty
  // list.
  void TearDown() override {
    EXPECT_TRUE(blitter.faults.empty()) << blitter.faults.front();
    EXPECT_TRUE(control.faults.empty()) << control.faults.front();
  }

  uint16_t* backBuffer() { return back.data(); }
  uint16_t* frontBuffer() { return front.data(); }

  static void fillFrame(uint16_t* frame, uint16_t value) {
    for (int32_t i = 0; i < kPixels; ++i) frame[i] = value;
  }

  // A picture of w x h pixels whose pixel (x, y) is value(x, y), placed after the previous one at a
  // 1 KB boundary as upper memory would; returns its physical address.
  uint32_t makePicture(int32_t w, int32_t h, const std::function<uint16_t(int32_t, int32_t)>& value) {
    // The slot is rounded up to a whole number of 512-pixel (1 KB) blocks: a 32 x 32 picture takes
    // 1024 pixels, and a 40 x 40 picture (1600 pixels) takes 2048. The call throws rather than
    // writing past the 256 K pixels of the picture area.
    const size_t first = nextPicture;
    nextPicture += (static_cast<size_t>(w * h) + 511) / 512 * 512;
    if (nextPicture > pictures.size()) throw std::length_error("test pictures do not fit");
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) pictures[first + y * w + x] = value(x, y);
    // The offset is in pixels, so it is doubled to give a byte address.
    return kPicturesPhysical + static_cast<uint32_t>(first * 2);
  }
  // This reverses makePicture: the physical address becomes a pixel index again, and w must be the
  // picture's own row width in pixels.
  uint16_t pictureAt(uint32_t physical, int32_t w, int32_t x, int32_t y) {
    return pictures[(physical - kPicturesPhysical) / 2 + y * w + x];
  }

  // The pictures start at the base of upper memory because the display starts nothing for sources
  // outside upper memory, as the outside-the-frame test shows.
  static constexpr uint32_t kPicturesPhysical = kUpperPhysicalBase;
  std::vector<uint16_t> front = std::vector<uint16_t>(kPixels);
  std::vector<uint16_t> back = std::vector<uint16_t>(kPixels);
  std::vector<uint16_t> pictures = std::vector<uint16_t>(256 * 1024);
  // This is the pixel index of the next free slot in pictures, and only makePicture moves it
  // forward.
  size_t nextPicture = 0;

  // The real (non-dummy) operations started so far.
  std::vector<BlitOperation> realOperations() const {
    std::vector<BlitOperation> real;
    for (const BlitOperation& op : blitter.started)
      if (!op.isDummy()) real.push_back(op);
    return real;
  }

  // Memory and log are declared before the models that hold references to them, and display is
  // declared after both models. Both models write to the same log, so one trace keeps the order of
  // Blitter and control-register accesses, which the sync and hand-back tests read.
  SimulatedPhysicalMemory memory;
  std::vector<RegisterAccess> log;
  BlitterModel blitter{memory, log};
  ControlRegistersModel control{log};
  BlitterDisplay display{blitter, control};
};

struct OperationCase {
  const char* name;
  std::function<void(BlitterDisplay&, uint32_t picture)> run;
};

// Each case calls one public operation. The copies use a 64-byte stride, which is 32 pixels and
// matches the 32 x 32 picture; fill, clear and show ignore the picture argument.
const OperationCase kOperations[] = {
    {"Copy", [](BlitterDisplay& d, uint32_t p) { d.blitCopy(p, 1, 2, 64, 3, 4, 10, 5); }},
    {"KeyedCopy", [](BlitterDisplay& d, uint32_t p) { d.blitKeyedCopy(p, 0, 0, 64, 10, 10, 32, 32, 0xF810); }},
    {"Fill", [](BlitterDisplay& d, uint32_t) { d.blitFill(5, 6, 7, 8, 0x1234); }},
    {"Clear", [](BlitterDisplay& d, uint32_t) { d.clearBackBuffer(); }},
    {"Show", [](BlitterDisplay& d, uint32_t) { d.showBackBuffer(); }},
};

class EveryOperation : public BlitterDisplayTest, public ::testing::WithParamInterface<OperationCase> {};

// Running the operation twice checks that the dummy follows every operation and not only the
// first, so exactly four starts are expected: real, dummy, real, dummy.
TEST_P(EveryOperation, IsFollowedByOneDummyOnTheFrontBuffer) {
  const uint32_t picture = makePicture(32, 32, [](int32_t x, int32_t y) { return patternPixel(x, y, 1); });
  const std::vector<uint16_t> frontBefore(frontBuffer(), frontBuffer() + kPixels);
  GetParam().run(display, picture);
  GetParam().run(display, picture);

  ASSERT_EQ(blitter.started.size(), 4u);
  for (size_t i = 0; i < blitter.started.size(); ++i) {
    SCOPED_TRACE("operation " + std::to_string(i));
    const BlitOperation& op = blitter.started[i];
    EXPECT_EQ(op.isDummy(), i % 2 == 1);
    if (!op.isDummy()) continue;
    EXPECT_EQ(op.reg(kBlitDestinationControl), 0x60u);
    EXPECT_EQ(op.reg(kBlitDestinationAddress), kFrontBufferPhysical);
    EXPECT_EQ(op.reg(kBlitSourceControl), 0x100u);
    EXPECT_EQ(op.reg(kBlitPatternControl), 0u);
    // The size packs the width into the low half and the height into the high half, as in the
    // odd-pixel test, so every dummy is 8 pixels by 1 row on the front buffer.
    EXPECT_EQ(op.reg(kBlitSize), 0x00010008u);
    EXPECT_EQ(op.control(), 0x3AAu);
  }
  // Each start came after the Blitter had reported idle, and the dummy changed nothing visible.
  EXPECT_TRUE(blitter.faults.empty());
  // Show copies the back buffer onto the front buffer, so only for the other operations must the
  // front buffer stay as it was.
  if (std::string(GetParam().name) != "Show") {
    EXPECT_EQ(0, std::memcmp(frontBefore.data(), frontBuffer(), kPixels * 2));
  }
}

INSTANTIATE_TEST_SUITE_P(Operations, EveryOperation, ::testing::ValuesIn(kOperations),
                         [](const auto& info) { return std::string(info.param.name); });

// The case gives the source column, the destination column and the width, in pixels.
struct OddCase {
  int32_t sx;
  int32_t dx;
  int32_t w;
};

class OddPixelCopy : public BlitterDisplayTest, public ::testing::WithParamInterface<OddCase> {};

TEST_P(OddPixelCopy, SetsBitFourRoundsDownAndCopiesTheExactRectangle) {
  const auto [sx, dx, w] = GetParam();
  constexpr int32_t kPicture = 40;
  const uint32_t picture = makePicture(kPicture, kPicture, [](int32_t x, int32_t y) { return patternPixel(x, y, 2); });
  constexpr int32_t sy = 3, dy = 7, h = 4;
  // The stride is in bytes: 40 pixels times 2 is 80.
  display.blitCopy(picture, sx, sy, kPicture * 2, dx, dy, w, h);

  const std::vector<BlitOperation> real = realOperations();
  ASSERT_EQ(real.size(), 1u);
  const BlitOperation& op = real[0];
  EXPECT_EQ(op.reg(kBlitDestinationControl), 0x20u | ((dx & 1) ? 0x10u : 0u));
  EXPECT_EQ(op.reg(kBlitSourceControl), 0x1A0u | ((sx & 1) ? 0x10u : 0u));
  // The byte address is rounded down to a multiple of four, and the 0x10 bit in the control words
  // above marks an odd start column. For example, with dx = 11 and dy = 7 the offset is 7 * 640 +
  // 22 = 4502, which is written as 4500.
  EXPECT_EQ(op.reg(kBlitDestinationAddress), (kBackBufferPhysical + dy * 640 + dx * 2) & ~3u);
  EXPECT_EQ(op.reg(kBlitSourceAddress), (picture + sy * kPicture * 2 + sx * 2) & ~3u);
  EXPECT_EQ(op.reg(kBlitSourceStride), static_cast<uint32_t>(kPicture * 2));
  EXPECT_EQ(op.reg(kBlitDestinationStride), 640u);
  EXPECT_EQ(op.reg(kBlitPatternControl), 0u);
  EXPECT_EQ(op.control(), 0x7CCu);
  EXPECT_EQ(op.reg(kBlitSize), static_cast<uint32_t>(w | (h << 16)));

  // The checked area reaches one row beyond the rectangle at the top and bottom and two columns
  // beyond it on each side. A copy that widens to even columns or drops a pixel changes a 0x1111
  // border pixel or a pixel inside the rectangle.
  for (int32_t y = dy - 1; y <= dy + h; ++y)
    for (int32_t x = dx - 2; x <= dx + w + 1; ++x) {
      const bool inside = x >= dx && x < dx + w && y >= dy && y < dy + h;
      const uint16_t expected = inside ? pictureAt(picture, kPicture, sx + x - dx, sy + y - dy) : 0x1111;
      ASSERT_EQ(backBuffer()[y * kWidth + x], expected) << "at " << x << ", " << y;
    }
}

// The cases cover all four combinations of even and odd source and destination, and add odd widths
// and a single-pixel width.
INSTANTIATE_TEST_SUITE_P(Parities, OddPixelCopy,
                         ::testing::Values(OddCase{0, 10, 8}, OddCase{1, 10, 8}, OddCase{0, 11, 8}, OddCase{1, 11, 7},
                                           OddCase{3, 12, 1}, OddCase{2, 13, 5}),
                         [](const testing::TestParamInfo<OddCase>& info) {
                           const OddCase& c = info.param;
                           return testsupport::caseNameOf("From", c.sx, "_to", c.dx, "_width", c.w);
                         });

TEST_F(BlitterDisplayTest, KeyedCopyLeavesKeyColouredSourcePixelsUntouched) {
  constexpr uint16_t kKey = kSpriteKeyColour;
  const uint32_t sprite =
      makePicture(16, 16, [](int32_t x, int32_t y) { return (x + y) % 3 == 0 ? kKey : patternPixel(x, y, 3); });
  display.blitKeyedCopy(sprite, 1, 0, 32, 21, 30, 15, 16, kKey);

  ASSERT_EQ(realOperations().size(), 1u);
  // The key colour sits in the upper 16 bits of the control word.
  EXPECT_EQ(realOperations()[0].control(), (static_cast<uint32_t>(kKey) << 16) | 0xFCCu);
  int32_t kept = 0;
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 15; ++x) {
      const uint16_t source = pictureAt(sprite, 16, x + 1, y);
      const uint16_t shown = backBuffer()[(30 + y) * kWidth + 21 + x];
      if (source == kKey) {
        ++kept;
        ASSERT_EQ(shown, 0x1111) << "at " << x << ", " << y;
      } else {
        ASSERT_EQ(shown, source) << "at " << x << ", " << y;
      }
    }
  // This makes sure the loop actually met key pixels, so the check that they were skipped was not
  // vacuous.
  EXPECT_GT(kept, 0);
}

struct FillCase {
  int32_t x, y, w, h;
};

class FillRectangle : public BlitterDisplayTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillRectangle, PaintsExactlyItsRectangle) {
  const auto [fx, fy, fw, fh] = GetParam();
  display.blitFill(fx, fy, fw, fh, 0xBEEF);
  const std::vector<BlitOperation> real = realOperations();
  ASSERT_EQ(real.size(), 1u);
  const BlitOperation& op = real[0];
  EXPECT_EQ(op.control(), 0x3F0u);
  EXPECT_EQ(op.reg(kBlitPatternControl), 0x30u);
  EXPECT_EQ(op.reg(kBlitSourceControl), 0u);
  // The colour goes into both foreground and background.
  EXPECT_EQ(op.reg(kBlitForeground), 0xBEEFu);
  EXPECT_EQ(op.reg(kBlitBackground), 0xBEEFu);
  int32_t painted = 0;
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) {
      const bool inside = x >= fx && x < fx + fw && y >= fy && y < fy + fh;
      const uint16_t v = backBuffer()[y * kWidth + x];
      ASSERT_EQ(v, inside ? 0xBEEF : 0x1111) << "at " << x << ", " << y;
      painted += inside;
    }
  EXPECT_EQ(painted, fw * fh);
}

// The cases are the whole frame, a single pixel, the bottom-right corner, the last column, and
// sizes with odd positions.
INSTANTIATE_TEST_SUITE_P(Rectangles, FillRectangle,
                         ::testing::Values(FillCase{0, 0, 320, 240}, FillCase{1, 1, 1, 1}, FillCase{3, 5, 6, 2},
                                           FillCase{318, 238, 2, 2}, FillCase{319, 0, 1, 240},
                                           FillCase{100, 100, 33, 17}),
                         [](const testing::TestParamInfo<FillCase>& info) {
                           const FillCase& c = info.param;
                           return testsupport::caseNameOf("At", c.x, "_", c.y, "_size", c.w, "x", c.h);
                         });

TEST_F(BlitterDisplayTest, RectanglesOutsideTheFrameOrSourcesOutsideUpperMemoryStartNothing) {
  const uint32_t picture = makePicture(8, 8, [](int32_t, int32_t) { return 0x0F0F; });
  // Every call is rejected before a start. Two fills reach x = -1 or 325; one fill has width zero;
  // one copy runs from row 235 to row 242; one source lies below upper memory; and the last starts
  // 16 bytes before the end of upper memory but reads eight rows at a 16-byte stride.
  display.blitFill(-1, 0, 10, 10, 1);
  display.blitFill(315, 0, 10, 10, 1);
  display.blitFill(0, 0, 0, 10, 1);
  display.blitCopy(picture, 0, 0, 16, 0, 235, 8, 8);
  display.blitCopy(0x01000000, 0, 0, 16, 0, 0, 8, 8);                                    // below upper memory
  display.blitKeyedCopy(kUpperPhysicalBase + kUpperSize - 16, 0, 0, 16, 0, 0, 8, 8, 0);  // runs off its end
  EXPECT_TRUE(blitter.started.empty());
}

// levels gives the values that successive status reads return, and readsBeforeCopy is how many
// reads must come before the first Blitter write. Within each polarity the two register values
// differ in other bits too.
struct SyncCase {
  const char* name;
  uint16_t polarityRegister;
  std::vector<bool> levels;  // bit 4 of the status, read by read
  int readsBeforeCopy;
};

class VerticalSync : public BlitterDisplayTest, public ::testing::WithParamInterface<SyncCase> {};

TEST_P(VerticalSync, CopyStartsOnlyAtTheBlankingLevel) {
  control.at(kControlSyncPolarity) = GetParam().polarityRegister;
  control.syncLevels = GetParam().levels;
  // takeOver comes first, and its accesses and sync reads are then discarded, so only
  // showBackBuffer's reads are counted.
  display.takeOver();
  log.clear();
  control.syncReads = 0;
  display.showBackBuffer();

  int reads = 0;
  for (const RegisterAccess& a : log) {
    if (a.window == 'B' && a.write) break;  // the copy's first register
    if (a.window == 'C' && !a.write && a.offset == kControlSyncStatus) ++reads;
  }
  EXPECT_EQ(reads, GetParam().readsBeforeCopy);
  // The model's own read count matching the reads found before the first Blitter write means no
  // status reads came after the copy began. For example, with levels true, true, true, false the
  // copy starts after the fourth read.
  EXPECT_EQ(control.syncReads, GetParam().readsBeforeCopy) << "no status reads after the copy began";
  const std::vector<BlitOperation> real = realOperations();
  ASSERT_EQ(real.size(), 1u);
  EXPECT_EQ(real[0].reg(kBlitDestinationControl), 0x60u);
  EXPECT_EQ(real[0].reg(kBlitDestinationAddress), kFrontBufferPhysical);
  EXPECT_EQ(real[0].reg(kBlitSourceAddress), kBackBufferPhysical);
  EXPECT_EQ(real[0].reg(kBlitSourceControl), 0x1A0u);
  // This is height 240 (0xF0) in the high half and width 320 (0x140) in the low half, so the whole
  // frame is copied.
  EXPECT_EQ(real[0].reg(kBlitSize), 0x00F00140u);
  EXPECT_EQ(real[0].control(), 0x7CCu);
  EXPECT_EQ(0, std::memcmp(backBuffer(), frontBuffer(), kPixels * 2));
}

INSTANTIATE_TEST_SUITE_P(
    Polarities, VerticalSync,
    ::testing::Values(SyncCase{"HighPolarityWaitsForBitClear", 0x0040, {true, true, true, false}, 4},
                      SyncCase{"HighPolarityAlreadyBlank", 0x00C0, {false}, 1},
                      SyncCase{"LowPolarityWaitsForBitSet", 0x0000, {false, false, true}, 3},
                      SyncCase{"LowPolarityAlreadyBlank", 0xFFBF, {true}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BlitterDisplayTest, TakeOverRaisesTheClockAndHandBackRestoresTheRegisters) {
  control.at(kControlDisplayEnable) = 0x1234;
  control.at(kControlDisplayMask) = 0x00F0;
  control.at(kControlClock) = 0x4904;
  display.takeOver();
  // According to the clock formula test, 0x4904 is the value for 200 MHz and 0x5904 the value for
  // 240 MHz.
  EXPECT_EQ(control.at(kControlClock), 0x5904);
  EXPECT_EQ(control.at(kControlDisplayMask), 0xFFFF);
  EXPECT_EQ(control.at(kControlDisplayEnable), 0x1234 | 0x0400);

  // The program may change them meanwhile; the exit puts back what was found.
  control.at(kControlDisplayEnable) = 0;
  // The fill leaves the Blitter busy, so handBack must wait for it to go idle before it restores
  // the clock.
  display.blitFill(0, 0, 4, 4, 7);  // leaves the Blitter busy
  ASSERT_TRUE(blitter.busy());
  log.clear();
  display.handBack();
  EXPECT_EQ(control.at(kControlDisplayEnable), 0x1234);
  EXPECT_EQ(control.at(kControlDisplayMask), 0x00F0);
  EXPECT_EQ(control.at(kControlClock), 0x4904);
  // The clock changes only once the Blitter is idle.
  ASSERT_FALSE(log.empty());
  EXPECT_FALSE(blitter.busy());
  const RegisterAccess& last = log.back();
  EXPECT_TRUE(last.window == 'C' && last.write && last.offset == kControlClock && last.value == 0x4904);
  // No earlier access of any kind touches the clock register, so the clock is written exactly
  // once, as the last access.
  for (size_t i = 0; i + 1 < log.size(); ++i)
    EXPECT_FALSE(log[i].window == 'C' && log[i].offset == kControlClock) << "clock written before the idle wait";
}

TEST_F(BlitterDisplayTest, HandBackWithoutTakeOverLeavesTheDisplayRegistersAlone) {
  control.at(kControlDisplayEnable) = 0x0401;
  control.at(kControlDisplayMask) = 0x00FF;
  display.handBack();
  EXPECT_EQ(control.at(kControlDisplayEnable), 0x0401);
  EXPECT_EQ(control.at(kControlDisplayMask), 0x00FF);
  // The clock is never set in this test, and it still reads 0x4904 afterwards.
  EXPECT_EQ(control.at(kControlClock), 0x4904);
}

TEST(ClockRegister, FollowsTheFrequencyFormula) {
  struct Case {
    uint32_t mhz;
    uint16_t value;
  };
  // All four values share the low byte 0x04, and the high byte grows with the frequency.
  for (const Case c : {Case{240, 0x5904}, Case{200, 0x4904}, Case{100, 0x2004}, Case{33, 0x0504}}) {
    SCOPED_TRACE(c.mhz);
    EXPECT_EQ(clockRegisterValue(c.mhz), c.value);
  }
}

}  // namespace
