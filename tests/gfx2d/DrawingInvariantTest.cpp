// The 2D drawing's own invariants: the display device is handed clipped rectangles with sources in
// upper memory, sprites are clipped to a clip rectangle on the display, and slot numbers are in
// range before they index a slot table. A broken one ends a checked build with its reason instead of
// drawing nothing, or writing elsewhere, without a word.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "GraphicsFixture.h"
#include "device/UpperMemory.h"
#include "gfx2d/DisplayDevice.h"
#include "gfx2d/SpriteDrawing.h"

namespace {

// name becomes the test name, breakIt does the forbidden call, and message is the text expected
// after "assertion failed: ".
struct BrokenInvariant {
  std::string name;
  std::function<void(GraphicsFixture&)> breakIt;
  std::string message;
};

class DrawingInvariantDeathTest : public GraphicsFixture, public ::testing::WithParamInterface<BrokenInvariant> {
 public:
  // This fills sprite slot 1 with an 8 x 8 picture whose pixels vary with x + y, and hands back
  // the fixture's sprite.
  Sprite& sprite() {
    return makeSprite(1, 8, 8, [](int32_t x, int32_t y) { return static_cast<uint16_t>(0x0100 + x + y); });
  }
};

TEST_P(DrawingInvariantDeathTest, EndsWithItsReason) {
#ifndef ENGINE_ASSERTIONS
  // Without ENGINE_ASSERTIONS nothing would end the process, so the death test is skipped rather
  // than failed.
  GTEST_SKIP() << "assertions are off in this build";
#endif
  // The message is joined into a regular expression, so it must contain no characters that have a
  // meaning in regular expressions.
  EXPECT_DEATH(GetParam().breakIt(*this), "assertion failed: .*" + GetParam().message);
}

const BrokenInvariant kBrokenInvariants[] = {
    {"FillReachingPastTheRightEdge", [](GraphicsFixture&) { blitFill(renderer->target, 315, 0, 10, 10, 1); },
     "the display device is given rectangles clipped to the display"},
    {"CopyToANegativeRow",
     [](GraphicsFixture&) { blitCopy(renderer->target, kFrontBufferPhysical, 0, 0, 640, 0, -1, 8, 8); },
     "the display device is given rectangles clipped to the display"},
    {"CopyFromBelowUpperMemory", [](GraphicsFixture&) { blitCopy(renderer->target, 0x01000000, 0, 0, 16, 0, 0, 8, 8); },
     "a blit reads its source rectangle from upper memory"},
    {"KeyedCopyRunningOffUpperMemory",
     [](GraphicsFixture&) {
       // The source starts 16 bytes before the end of upper memory, but eight rows at a 16-byte
       // stride need 128 bytes.
       blitKeyedCopy(renderer->target, kUpperPhysicalBase + kUpperSize - 16, 0, 0, 16, 0, 0, 8, 8, 0);
     },
     "a blit reads its source rectangle from upper memory"},
    {"BlendedCopyReachingBelowTheScreen",
     [](GraphicsFixture& f) {
       Sprite& s = static_cast<DrawingInvariantDeathTest&>(f).sprite();
       setBlendValue(renderer->target, -128);
       // Starting at row 236 with a height of 8 reaches row 243, which is past the 240 rows.
       blitBlendedCopy(renderer->target, toPhysical(s.pixels), 0, 0, 16, 0, 236, 8, 8, kSpriteKeyColour);
     },
     "the display device is given rectangles clipped to the display"},
    {"SpriteSlotPastTheTable", [](GraphicsFixture&) { static_cast<void>(renderer->sprites[kSpriteSlotCount]); },
     "slot numbers are checked against the table's size before use"},
    {"NegativeFontSlot", [](GraphicsFixture&) { static_cast<void>(renderer->fonts.findMade(-1)); },
     "slot numbers are checked against the table's size before use"},
    {"SpriteUnderAClipRectangleWiderThanTheScreen",
     [](GraphicsFixture& f) {
       Sprite& s = static_cast<DrawingInvariantDeathTest&>(f).sprite();
       // A clip rectangle from 100 with width 320 ends at 420, past the 320 columns.
       renderer->target.clipX = 100;
       renderer->target.clipWidth = 320;
       renderer->drawing.blitSprite(s, 300, 0);
     },
     "the clip rectangle lies on the display"},
    {"StretchUnderAClipRectangleBelowTheScreen",
     [](GraphicsFixture& f) {
       Sprite& s = static_cast<DrawingInvariantDeathTest&>(f).sprite();
       // A clip rectangle from row 200 with height 240 ends at row 440.
       renderer->target.clipY = 200;
       renderer->target.clipHeight = 240;
       renderer->drawing.stretchSprite(s, 0, 30, 16, 60);
     },
     "the clip rectangle lies on the display"},
};

INSTANTIATE_TEST_SUITE_P(Cases, DrawingInvariantDeathTest, ::testing::ValuesIn(kBrokenInvariants),
                         [](const auto& info) { return info.param.name; });

}  // namespace
