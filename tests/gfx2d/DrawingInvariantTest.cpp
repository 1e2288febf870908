// The 2D drawing's own invariants: the display device is handed clipped rectangles with sources in
// upper memory, and sprites are clipped to a clip rectangle on the screen. A broken one ends a
// checked build with its reason instead of drawing nothing without a word.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "GraphicsFixture.h"
#include "device/UpperMemory.h"
#include "gfx2d/DisplayDevice.h"
#include "gfx2d/SpriteDrawing.h"

namespace {

struct BrokenInvariant {
  std::string name;
  std::function<void(GraphicsFixture&)> breakIt;
  std::string message;
};

class DrawingInvariantDeathTest : public GraphicsFixture, public ::testing::WithParamInterface<BrokenInvariant> {
 public:
  Sprite& sprite() {
    return makeSprite(1, 8, 8, [](int32_t x, int32_t y) { return static_cast<uint16_t>(0x0100 + x + y); });
  }
};

TEST_P(DrawingInvariantDeathTest, EndsWithItsReason) {
#ifndef ENGINE_ASSERTIONS
  GTEST_SKIP() << "assertions are off in this build";
#endif
  EXPECT_DEATH(GetParam().breakIt(*this), "assertion failed: .*" + GetParam().message);
}

const BrokenInvariant kBrokenInvariants[] = {
    {"FillReachingPastTheRightEdge", [](GraphicsFixture&) { blitFill(315, 0, 10, 10, 1); },
     "the display device is given rectangles clipped to the screen"},
    {"CopyToANegativeRow", [](GraphicsFixture&) { blitCopy(kFrontBufferPhysical, 0, 0, 640, 0, -1, 8, 8); },
     "the display device is given rectangles clipped to the screen"},
    {"CopyFromBelowUpperMemory", [](GraphicsFixture&) { blitCopy(0x01000000, 0, 0, 16, 0, 0, 8, 8); },
     "a blit reads its source rectangle from upper memory"},
    {"KeyedCopyRunningOffUpperMemory",
     [](GraphicsFixture&) { blitKeyedCopy(kUpperPhysicalBase + kUpperSize - 16, 0, 0, 16, 0, 0, 8, 8, 0); },
     "a blit reads its source rectangle from upper memory"},
    {"SpriteUnderAClipRectangleWiderThanTheScreen",
     [](GraphicsFixture& f) {
       Sprite& s = static_cast<DrawingInvariantDeathTest&>(f).sprite();
       screen.clipX = 100;
       screen.clipWidth = 320;
       blitSprite(s, 300, 0);
     },
     "the clip rectangle lies on the screen"},
    {"StretchUnderAClipRectangleBelowTheScreen",
     [](GraphicsFixture& f) {
       Sprite& s = static_cast<DrawingInvariantDeathTest&>(f).sprite();
       screen.clipY = 200;
       screen.clipHeight = 240;
       stretchSprite(s, 0, 30, 16, 60);
     },
     "the clip rectangle lies on the screen"},
};

INSTANTIATE_TEST_SUITE_P(Cases, DrawingInvariantDeathTest, ::testing::ValuesIn(kBrokenInvariants),
                         [](const auto& info) { return info.param.name; });

}  // namespace
