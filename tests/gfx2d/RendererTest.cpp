// The renderer: display start, viewport, present (restore and blend reset), frame pacing.
#include <gtest/gtest.h>

#include "GraphicsFixture.h"
#include "PictureFiles.h"
#include "commands/gfx2d/RendererCommands.h"
#include "commands/gfx2d/SpriteCommands.h"
#include "gfx2d/DisplayDevice.h"
#include "gfx2d/host/HeadlessPresenter.h"
#include "support/CaseName.h"

namespace {

using RendererTest = GraphicsFixture;

TEST_F(RendererTest, DisplaySitsAtTheConsoleAddresses) {
  // The back and front buffers map to fixed physical addresses.
  EXPECT_EQ(toPhysical(screen.backPixels), kBackBufferPhysical);
  EXPECT_EQ(toPhysical(screen.frontPixels), kFrontBufferPhysical);
  EXPECT_EQ(screen.screenWidth, 320);
  EXPECT_EQ(screen.pixelCount, 320 * 240);
  EXPECT_EQ(renderer->glReady, 1);
  // The period is in milliseconds: 1000 / 60 ≈ 16.67 for the 60 passed to initDisplay.
  EXPECT_DOUBLE_EQ(renderer->pacer.framePeriod, 1000.0 / 60);
}

TEST_F(RendererTest, DisplayLargerThanTheFrameBuffersIsRefused) {
  testing::internal::CaptureStdout();
  EXPECT_FALSE(startDisplay(640, 480));
  // The refusal message names the 320 x 240 limit.
  EXPECT_NE(testing::internal::GetCapturedStdout().find("320 x 240"), std::string::npos);
}

struct ViewportCase {
  int32_t x, y, w, h;
  int32_t clipX, clipY, clipWidth, clipHeight;
};

class ViewportTest : public GraphicsFixture, public ::testing::WithParamInterface<ViewportCase> {};

TEST_P(ViewportTest, ClipRectangle) {
  const ViewportCase& c = GetParam();
  renderer->setViewport(c.x, c.y, c.w, c.h);
  EXPECT_EQ(screen.clipX, c.clipX);
  EXPECT_EQ(screen.clipY, c.clipY);
  EXPECT_EQ(screen.clipWidth, c.clipWidth);
  EXPECT_EQ(screen.clipHeight, c.clipHeight);
}

// A start of -10 is clipped to 0, and 300 + 100 is cut to width 20. A zero width makes the clip
// run to the screen's edges, so from (100, 50) the clip is 220 x 190 whatever the height.
INSTANTIATE_TEST_SUITE_P(
    Cases, ViewportTest,
    ::testing::Values(ViewportCase{-10, 20, 100, 50, 0, 20, 100, 50}, ViewportCase{300, 0, 100, 100, 300, 0, 20, 100},
                      ViewportCase{0, 0, 0, 0, 0, 0, 320, 240}, ViewportCase{100, 50, 0, 10, 100, 50, 220, 190},
                      ViewportCase{2147483000, 0, 2147483000, 10, 2147483000, 0, 320 - 2147483000, 10}),
    [](const testing::TestParamInfo<ViewportCase>& info) {
      const ViewportCase& c = info.param;
      // Each test name is built from the case's position and size.
      return testsupport::caseNameOf("At", c.x, "_", c.y, "_size", c.w, "x", c.h);
    });

TEST_F(RendererTest, LimitFrameRate) {
  // Zero and negative rates fall back to a 2 ms period, and 50 frames a second gives 20 ms.
  for (const auto& [fps, period] : {std::pair{0.0, 2.0}, {-5.0, 2.0}, {60.0, 1000.0 / 60}, {50.0, 20.0}}) {
    SCOPED_TRACE(fps);
    cmdLimitFrameRate(fps);
    EXPECT_DOUBLE_EQ(renderer->pacer.framePeriod, period);
  }
}

TEST_F(RendererTest, PresentWaitsForTheFrameAndSkipsMissedPeriods) {
  cmdLimitFrameRate(50);
  // The frame is due 5 ms from now, so presenting has to wait on the virtual clock.
  renderer->pacer.frameDue = renderer->now() + 5.0;
  renderer->presentFrame();
  // Presenting moves frameDue on by one 20 ms period, so now above frameDue − 20 means the old due
  // time was reached.
  EXPECT_GT(renderer->now(), renderer->pacer.frameDue - 20.0) << "waited past the due time";

  // A frame that took several periods: exactly one immediate present, then the rhythm again.
  clock.advance(95'000);
  const Number before = renderer->now();
  renderer->presentFrame();
  EXPECT_LT(renderer->now() - before, 1.0) << "a late frame does not wait";
  // The next due time lies within one period ahead, so missed periods are skipped rather than made
  // up by a burst of presents.
  EXPECT_GT(renderer->pacer.frameDue, renderer->now());
  EXPECT_LE(renderer->pacer.frameDue - renderer->now(), 20.0);
}

TEST_F(RendererTest, PresentShowsRestoresAndMakesBlendPlain) {
  setPixelAt(5, 5, 0x1234);
  cmdSetBlendMode(0.5);
  EXPECT_NE(screen.blendValue, 0);
  renderer->presentFrame();
  EXPECT_EQ(screen.frontPixels[5 * 320 + 5], 0x1234);
  // Present copies the back buffer to the front, then refills the back buffer from the background,
  // which is black here.
  EXPECT_EQ(pixelAt(5, 5), 0) << "no background: black";
  EXPECT_EQ(screen.blendValue, 0);
  // Blending returns to plain drawing: value 0 and the plain pixel writer.
  EXPECT_EQ(screen.writePixel, writePixelPlain);
}

TEST_F(RendererTest, BackgroundIsRestoredAtEveryPresentUntilCleared) {
  // A 400 x 300 background: its top-left 320 x 240 comes back.
  Sprite& bg = renderer->screenSlots[kBackgroundSlot];
  bg.pixels = static_cast<uint16_t*>(UpperMalloc(400 * 300 * 2));
  bg.rowFlags = static_cast<uint8_t*>(UpperCalloc(300));
  bg.width = 400;
  bg.height = 300;
  // Pixel (x, y) holds x + 7y, so values differ by row and reveal which stride is used.
  for (int32_t i = 0; i < 400 * 300; ++i) bg.pixels[i] = static_cast<uint16_t>((i % 400) + (i / 400) * 7);
  renderer->presentFrame();
  EXPECT_EQ(pixelAt(0, 0), bg.pixels[0]);
  // (319, 239) must come from index 239 * 400 + 319, so rows are copied at the background's 400
  // stride and cropped to 320.
  EXPECT_EQ(pixelAt(319, 239), bg.pixels[239 * 400 + 319]);
  setPixelAt(10, 10, 0xFFFF);
  renderer->presentFrame();
  // The overwritten pixel comes back on the next present.
  EXPECT_EQ(pixelAt(10, 10), bg.pixels[10 * 400 + 10]);
  cmdClearBackground();
  EXPECT_EQ(bg.height, 0);
  // With the background cleared, present leaves the whole back buffer black.
  renderer->presentFrame();
  EXPECT_EQ(countPixels(0), 320 * 240);
}

TEST_F(RendererTest, MissingBackgroundClearsAndDropsThePreviousOne) {
  Sprite& bg = renderer->screenSlots[kBackgroundSlot];
  bg.pixels = static_cast<uint16_t*>(UpperMalloc(320 * 240 * 2));
  bg.rowFlags = static_cast<uint8_t*>(UpperCalloc(240));
  bg.width = 320;
  bg.height = 240;
  setPixelAt(1, 1, 0xFFFF);
  cmdLoadBackground(RuntimeString("no-such-background.bmp"));
  // A failed load still frees the old background and clears the back buffer.
  EXPECT_EQ(bg.pixels, nullptr);
  EXPECT_EQ(countPixels(0), 320 * 240);
}

TEST_F(RendererTest, GrabbedBackgroundComesBack) {
  setPixelAt(100, 100, 0xABCD);
  // Grabbing copies the current back buffer into the background, which each present then restores.
  cmdGrabBackground();
  renderer->presentFrame();
  EXPECT_EQ(pixelAt(100, 100), 0xABCD);
}

TEST_F(RendererTest, HeadlessPresenterSeesEveryShownFrame) {
  HeadlessPresenter presenter;
  uint16_t seen = 0;
  // Index w + 1 is pixel (1, 1) of the shown frame.
  presenter.setFrameCallback([&](const uint16_t* pixels, int32_t w, int32_t, uint64_t) { seen = pixels[w + 1]; });
  setPresenter(&presenter);
  setPixelAt(1, 1, 0x4321);
  renderer->presentFrame();
  setPresenter(nullptr);
  EXPECT_EQ(presenter.framesShown(), 1u);
  EXPECT_EQ(seen, 0x4321);
}

}  // namespace

namespace {

TEST_F(RendererTest, FadeBrightensFromBlackAndKeepsThePictureAsBackground) {
  // A grey 320 x 240 picture.
  std::vector<uint8_t> data(320 * 240 * 3, 200);
  writeBytes(tempPath("fade.bmp"), bmpBytes(320, 240, 24, {}, data));
  HeadlessPresenter presenter;
  std::vector<uint16_t> shown;
  presenter.setFrameCallback([&](const uint16_t* pixels, int32_t, int32_t, uint64_t) { shown.push_back(pixels[0]); });
  setPresenter(&presenter);
  cmdFadeToImage(RuntimeString(tempPath("fade.bmp").c_str()));
  setPresenter(nullptr);
  // Grey is 200 in each of the three colour bytes, and & 0x1F below takes the 5-bit field in the
  // low bits of the RGB565 value.
  const uint16_t grey = toRgb565(200 + 200 * 256 + 200 * 65536);
  ASSERT_GT(shown.size(), 60u) << "about 1.5 s of frames at 60 per second";
  EXPECT_LT(shown.size(), 120u);
  EXPECT_LT(shown.front() & 0x1F, (grey & 0x1F) / 4) << "starts dark";
  // The first frame uses the starting weight 0.1; from the second on the weight follows the clock.
  for (size_t i = 2; i < shown.size(); ++i) EXPECT_GE(shown[i] & 0x1F, shown[i - 1] & 0x1F) << i;
  EXPECT_EQ(shown.back(), grey);
  // After the fade, the fade slot is freed and the picture is held in the background slot.
  EXPECT_EQ(renderer->screenSlots[kFadeSlot].pixels, nullptr);
  ASSERT_NE(renderer->screenSlots[kBackgroundSlot].pixels, nullptr);
  renderer->presentFrame();
  EXPECT_EQ(pixelAt(100, 100), grey) << "the picture is now the background";
}

TEST_F(RendererTest, FadeToAMissingFileChangesNothing) {
  setPixelAt(3, 3, 0x1234);
  cmdFadeToImage(RuntimeString("no-such-picture.bmp"));
  // A missing picture leaves the back buffer as it was.
  EXPECT_EQ(pixelAt(3, 3), 0x1234);
}

}  // namespace

// The sprite slot tables are made a page of slots at a time; slots on page edges and far apart must
// all start blank, hold what is put in them without touching their neighbours, and be blank again
// after a release.
class SpriteSlotTableTest : public GraphicsFixture, public ::testing::WithParamInterface<int32_t> {
 protected:
  // A blank slot has no size or pixels, the default key colour and no texture. Rows 0 and 1 of
  // slotSizes hold -1, and rows 2 and 3 hold 0.
  static void expectBlank(const OpenGLRainbows& r, int32_t n) {
    EXPECT_EQ(r.sprites[n].width, 0) << "slot " << n;
    EXPECT_EQ(r.sprites[n].pixels, nullptr) << "slot " << n;
    EXPECT_EQ(r.sprites[n].keyColour, kSpriteKeyColour) << "slot " << n;
    EXPECT_EQ(r.textureNames[n][0], 0u) << "slot " << n;
    EXPECT_EQ(r.slotSizes[0][n], -1) << "slot " << n;
    EXPECT_EQ(r.slotSizes[1][n], -1) << "slot " << n;
    EXPECT_EQ(r.slotSizes[2][n], 0) << "slot " << n;
    EXPECT_EQ(r.slotSizes[3][n], 0) << "slot " << n;
  }
};

TEST_P(SpriteSlotTableTest, StartsBlankHoldsASpriteAndIsBlankAfterRelease) {
  const int32_t n = GetParam();
  const OpenGLRainbows& r = *renderer;
  expectBlank(r, n);
  makeSprite(n, 3, 2, [](int32_t x, int32_t y) { return static_cast<uint16_t>(x + y + 1); });
  EXPECT_EQ(r.sprites[n].width, 3);
  // Row 1 of slotSizes now holds the height 2 given to setSlotSizes.
  EXPECT_EQ(r.slotSizes[1][n], 2);
  // The neighbours stay blank, so filling slot n touches no other slot.
  if (n > 0) expectBlank(r, n - 1);
  if (n < kSpriteSlotCount - 1) expectBlank(r, n + 1);
  Number w = 0, h = 0;
  cmdGetSpriteSize(n, w, h);
  EXPECT_EQ(w, 3);
  // Release returns the slot to the blank state checked at the start.
  renderer->releaseSlot(n);
  expectBlank(r, n);
}

// The cases are the first slot, the neighbouring pair 255 and 256, one slot far from both, and
// 65535.
INSTANTIATE_TEST_SUITE_P(PageEdges, SpriteSlotTableTest, ::testing::Values(0, 255, 256, 40000, 65535),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                           return "Slot" + std::to_string(info.param);
                         });
