// Sprite placement, clipping, blending, stretching, rotation, collision and the sprite commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "GraphicsFixture.h"
#include "PictureFiles.h"
#include "commands/gfx2d/SpriteCommands.h"
#include "gfx2d/PixelSpans.h"
#include "gfx2d/SpriteDrawing.h"
#include "support/CaseName.h"

namespace {

// Every pixel of the test sprites is distinct and never the key: 0x0100 + 16 y + x.
uint16_t coded(int32_t x, int32_t y) { return static_cast<uint16_t>(0x0100 + 16 * y + x); }

// Adds nothing to GraphicsFixture; the tests below use its screen, renderer, makeSprite, pixelAt
// and blend helpers. Each backdrop pixel starts at 0, and no coded sprite pixel is 0, so 0 means
// untouched.
class SpriteDrawingTest : public GraphicsFixture {};

// A 10 x 8 sprite at (-5, -3) should show only its lower-right 5 x 5 part, starting at screen (0,
// 0). This is checked once for the plain copy and once for the -128 mix.
TEST_F(SpriteDrawingTest, ClippingAtNegativePositionsSkipsColumnsAndRows) {
  Sprite& s = makeSprite(1, 10, 8, coded);
  for (int32_t blend : {0, -128}) {
    SCOPED_TRACE(blend);
    // The screen is cleared between passes so the row and column counts of the blended pass do not
    // see pixels left by the plain pass.
    std::fill(screen.backPixels, screen.backPixels + screen.pixelCount, 0);
    setBlendValue(blend);
    blitSprite(s, -5, -3);
    // The blend value is set back to 0 at once, so that later draws in the fixture are plain
    // copies.
    setBlendValue(0);
    // Even halved by the mix onto black, a coded pixel stays non-zero. That is why the test can
    // count non-zero pixels for both passes, while only the plain pass can compare exact colours.
    EXPECT_NE(pixelAt(0, 0), 0);
    if (blend == 0) {
      EXPECT_EQ(pixelAt(0, 0), coded(5, 3)) << "from its sixth column and fourth row";
    }
    // The count walks down column 0 until the first untouched pixel: 8 rows minus the 3 clipped
    // above leaves 5. The walk along row 0 below gives 10 - 5 = 5 the same way.
    int32_t rows = 0;
    while (rows < 240 && pixelAt(0, rows) != 0) ++rows;
    EXPECT_EQ(rows, 8 - 3) << "same row count blended or not";
    int32_t columns = 0;
    while (columns < 320 && pixelAt(columns, 0) != 0) ++columns;
    EXPECT_EQ(columns, 10 - 5);
  }
}

// Sprite positions are given relative to the viewport's origin, and drawing is cut at the
// viewport's edges, not the screen's.
TEST_F(SpriteDrawingTest, ClippingToTheViewportAndItsOrigin) {
  Sprite& s = makeSprite(1, 10, 10, coded);
  // The viewport covers screen x 100..119 and y 50..69, so x 120 and y 70 are the first pixels
  // outside it.
  renderer->setViewport(100, 50, 20, 20);
  blitSprite(s, 15, 15);  // 5 x 5 visible at screen (115, 65)
  EXPECT_EQ(pixelAt(115, 65), coded(0, 0));
  EXPECT_EQ(pixelAt(119, 69), coded(4, 4));
  EXPECT_EQ(pixelAt(120, 65), 0);
  EXPECT_EQ(pixelAt(115, 70), 0);
  // At x = 20, which is the viewport's width, and at x = -10 with a width of 10, not a single
  // column falls inside. Both draws must write nothing, leaving only the 25 pixels of the first
  // draw.
  blitSprite(s, 20, 0);   // wholly right of the viewport
  blitSprite(s, -10, 0);  // touching the left edge from outside
  EXPECT_EQ(countPixels(0), 320 * 240 - 25);
}

TEST_F(SpriteDrawingTest, KeyedSpritesSkipKeyPixelsOpaqueOnesDrawThemAll) {
  // A pixel of the key colour that came from an opaque file pixel (RGB(255,0,129)) is drawn only by
  // the plain copy of a sprite without any transparent pixel.
  Sprite& opaque = makeSprite(1, 2, 1, [](int32_t x, int32_t) { return x == 0 ? kSpriteKeyColour : 0x1111; });
  // Clearing both the sprite flag and the only row's flag makes the sprite count as fully opaque,
  // so the plain copy draws column 0 even though it has the key colour.
  opaque.hasTransparency = 0;
  opaque.rowFlags[0] = 0;
  blitSprite(opaque, 0, 0);
  EXPECT_EQ(pixelAt(0, 0), kSpriteKeyColour);
  Sprite& keyed = makeSprite(2, 2, 1, [](int32_t x, int32_t) { return x == 0 ? kSpriteKeyColour : 0x2222; });
  blitSprite(keyed, 0, 1);
  EXPECT_EQ(pixelAt(0, 1), 0);
  EXPECT_EQ(pixelAt(1, 1), 0x2222);
  // Any non-zero blend value sends the draw through the software blend loop. That loop compares
  // each pixel with the key whatever the sprite's flags say.
  setBlendValue(255);
  blitSprite(opaque, 0, 2);
  EXPECT_EQ(pixelAt(0, 2), 0) << "software paths skip the key even in an opaque sprite";
}

// One blend case: the blend value, the pixel already on screen, the sprite's pixel, and the 16-bit
// result expected from all three routes below.
struct BlendCase {
  int32_t blend;
  uint16_t destination, source, expected;
};

class BlendArithmetic : public SpriteDrawingTest, public ::testing::WithParamInterface<BlendCase> {};

// A 1 x 1 sprite drawn at (7, 7) over the chosen destination checks the sprite path. The same two
// colours are then fed to writePixel and blendFillSpan with no sprite involved.
TEST_P(BlendArithmetic, ChosenPixels) {
  const BlendCase& c = GetParam();
  Sprite& s = makeSprite(1, 1, 1, [&](int32_t, int32_t) { return c.source; });
  setPixelAt(7, 7, c.destination);
  setBlendValue(c.blend);
  blitSprite(s, 7, 7);
  EXPECT_EQ(pixelAt(7, 7), c.expected) << std::hex << c.destination << " " << c.source;
  // The same store through writePixel (pixels, lines) and the span used by rectangles.
  uint16_t d = c.destination;
  // writePixel takes no blend argument, so this relies on the blend value set by setBlendValue
  // above still being in force.
  screen.writePixel(&d, c.source);
  EXPECT_EQ(d, c.expected);
  d = c.destination;
  blendFillSpan(&d, 1, c.blend, c.source);
  EXPECT_EQ(d, c.expected);
}

// Expected values worked out by hand from the channel formulas.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlendArithmetic,
    ::testing::Values(
        // mix -128: half and half per channel, each term shifted on its own
        BlendCase{-128, 0x0000, 0xFFFF, 0x7BEF},  // (0xF800*128>>8)=0x7C00 & F800=0x7800; G 0x3F0&7E0=0x3E0; B 0xF
        BlendCase{-128, 0xFFFF, 0x0000, 0x7BEF},
        BlendCase{-1, 0xFFFF, 0x0000, 0xF7DE},    // d * 255 >> 8 loses the lowest bit of each channel
        BlendCase{-255, 0x0000, 0xFFFF, 0xF7DE},  // s * 255 >> 8, d * 1 >> 8 = 0
        BlendCase{-128, 0x8410, 0x0841, 0x4228},  // R 0x400+0x4000 masked to 0x4000; G 0x20+0x200; B 0+8
        // add: saturating per channel
        BlendCase{255, 0xFFFF, 0xFFFF, 0xFFFF}, BlendCase{255, 0x0000, 0xFFFF, 0xF7DE},
        BlendCase{128, 0x8000, 0xF800, 0xF800},  // 0x8000 + 0x7C00 = 0xFC00 > 0xF800: saturates
        BlendCase{128, 0x0000, 0x07E0, 0x03E0},
        BlendCase{1, 0x0001, 0xFFFF, 0x0001}),  // the added 0xF8 and 0x7 fall below their channel masks
    [](const testing::TestParamInfo<BlendCase>& info) {
      // The case name is built from the blend value in decimal, then the source and destination in
      // hex, because std::hex only affects what follows it. This gives each case a distinct,
      // readable name.
      const BlendCase& c = info.param;
      return testsupport::caseNameOf("Blend", c.blend, std::hex, "_source", c.source, "_onto", c.destination);
    });

// A 10-pixel row stretched to 3 uses step = 65536 / 3 = 21845. Destination column j samples (21845
// * j * 10) >> 16: j = 1 gives 218450 >> 16 = 3, and j = 2 gives 436900 >> 16 = 6.
TEST_F(SpriteDrawingTest, StretchSamplesInSixteenSixteen) {
  Sprite& s = makeSprite(1, 10, 1, coded);
  stretchSprite(s, 0, 0, 3, 1);
  EXPECT_EQ(pixelAt(0, 0), coded(0, 0));
  EXPECT_EQ(pixelAt(1, 0), coded(3, 0));
  EXPECT_EQ(pixelAt(2, 0), coded(6, 0));
  EXPECT_EQ(pixelAt(3, 0), 0) << "the right edge is exclusive";
}

// The 4 x 4 sprite fills the 8 x 8 square whose corners are (10, 10) and (18, 18), whichever
// corner comes first. A rectangle of zero width or zero height draws nothing.
TEST_F(SpriteDrawingTest, StretchCornersInAnyOrderAndEmptyRectangles) {
  Sprite& s = makeSprite(1, 4, 4, coded);
  stretchSprite(s, 10, 10, 18, 18);
  // This snapshot keeps the first drawing so it can be compared with the swapped-corner draw and
  // sampled by the two checks at the end.
  std::vector<uint16_t> first(screen.backPixels, screen.backPixels + screen.pixelCount);
  std::fill(screen.backPixels, screen.backPixels + screen.pixelCount, 0);
  stretchSprite(s, 18, 18, 10, 10);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), screen.backPixels)) << "no mirroring";
  std::fill(screen.backPixels, screen.backPixels + screen.pixelCount, 0);
  // The first rectangle is 0 wide and the second is 0 high, so both must leave the cleared screen
  // fully black.
  stretchSprite(s, 10, 10, 10, 30);
  stretchSprite(s, 10, 10, 30, 10);
  EXPECT_EQ(countPixels(0), 320 * 240);
  // Source column of destination column j is (65536 / 8 * j * 4) >> 16 = j / 2.
  EXPECT_EQ(first[10 * 320 + 13], coded(1, 0));
  EXPECT_EQ(first[17 * 320 + 17], coded(3, 3));
}

// Stretching 8 x 8 onto 8 x 8 uses step 65536 / 8 = 8192, so column (8192 * j * 8) >> 16 = j. The
// sampling is the identity, and any difference from the plain draw can only come from clipping.
TEST_F(SpriteDrawingTest, StretchClipsLikePlacement) {
  Sprite& s = makeSprite(1, 8, 8, coded);
  stretchSprite(s, -4, -4, 4, 4);  // unscaled, so the visible part equals a clipped plain draw
  std::vector<uint16_t> stretched(screen.backPixels, screen.backPixels + screen.pixelCount);
  std::fill(screen.backPixels, screen.backPixels + screen.pixelCount, 0);
  blitSprite(s, -4, -4);
  EXPECT_TRUE(std::equal(stretched.begin(), stretched.end(), screen.backPixels));
}

// The stretch's shortcuts (runs of consecutive columns, repeated rows, gathered rows) against the
// sampling formula applied pixel by pixel, for opaque, keyed and blended sprites, scaled up, down
// and not at all, clipped on every side.
TEST_F(SpriteDrawingTest, StretchEqualsThePerPixelSampling) {
  // Each screen position gets its own backdrop value, so a stray write or a skipped write anywhere
  // shows up as a mismatch.
  const auto background = [](int32_t x, int32_t y) { return static_cast<uint16_t>(0x1234 + 7 * x + 131 * y); };
  // Every pixel where x + 2y is a multiple of 5 is the key, so key pixels are scattered through
  // every row and column of the keyed sprite.
  const auto keyedPixel = [](int32_t x, int32_t y) { return (x + 2 * y) % 5 == 0 ? kSpriteKeyColour : coded(x, y); };
  // The 44 x 44 sprite is tested unscaled, doubled and shrunk to 20 x 15. It is also clipped past
  // the top-left and past the bottom-right of the 320 x 240 screen. The last case is a single
  // column 195 rows tall, so many rows repeat.
  const struct {
    int32_t x1, y1, x2, y2;
  } rectangles[] = {{100, 60, 144, 104}, {100, 60, 188, 148},  {10, 10, 30, 25},
                    {-7, -5, 37, 39},    {300, 220, 344, 264}, {5, 5, 6, 200}};
  for (const bool keyed : {false, true})
    for (const int32_t blend : {0, -128, 100})
      for (const auto& r : rectangles) {
        SCOPED_TRACE(testing::Message() << "keyed " << keyed << " blend " << blend << " rectangle " << r.x1 << ','
                                        << r.y1 << ' ' << r.x2 << ',' << r.y2);
        // Slot 1 is refilled on every pass, so each stretch starts from a freshly made sprite.
        Sprite& s = keyed ? makeSprite(1, 44, 44, keyedPixel) : makeSprite(1, 44, 44, coded);
        for (int32_t y = 0; y < 240; ++y)
          for (int32_t x = 0; x < 320; ++x) setPixelAt(x, y, background(x, y));
        setBlendValue(blend);
        stretchSprite(s, r.x1, r.y1, r.x2, r.y2);
        setBlendValue(0);

        // Every rectangle above has positive width and height, so the 65536 / dw and 65536 / dh
        // divisions never meet zero.
        const int64_t dw = r.x2 - r.x1, dh = r.y2 - r.y1;
        const int64_t stepX = 65536 / dw, stepY = 65536 / dh;
        int32_t wrong = 0;
        for (int32_t y = 0; y < 240; ++y)
          for (int32_t x = 0; x < 320; ++x) {
            uint16_t expected = background(x, y);
            if (x >= r.x1 && x < r.x2 && y >= r.y1 && y < r.y2) {
              // This is the stretch's sampling formula applied to each covered pixel: a
              // fixed-point step times the offset times the source size, shifted down 16 bits.
              const int64_t column = (stepX * ((x - r.x1) * 44)) >> 16, row = (stepY * ((y - r.y1) * 44)) >> 16;
              const uint16_t source = s.pixels[row * 44 + column];
              // Blended draws are checked against the keyed span blend, which leaves key pixels
              // alone. Plain draws copy every sampled pixel unless the sprite is keyed and the
              // pixel is the key.
              if (blend != 0)
                blendSpanKeyed(&expected, &source, 1, blend, kSpriteKeyColour);
              else if (!keyed || source != kSpriteKeyColour)
                expected = source;
            }
            // Mismatches are counted, not asserted one by one, so a wrong case reports a single
            // number instead of thousands of failures.
            wrong += pixelAt(x, y) != expected;
          }
        EXPECT_EQ(wrong, 0);
      }
}

// The rotated square's side is the longer edge times 142 / 100, here 142. The picture is centred
// in it with t = 71: srcX = j - 71 + 50 is 0 at j = 21, and srcY = i - 71 + 25 is 0 at i = 46.
TEST_F(SpriteDrawingTest, RotationByZeroDrawsWhereAPlainDrawDoes) {
  Sprite& s = makeSprite(1, 100, 50, [](int32_t x, int32_t y) { return static_cast<uint16_t>(1 + x + 100 * y); });
  Sprite rotated;
  rotateSprite(s, 0.0f, rotated);
  ASSERT_EQ(rotated.width, 142);
  ASSERT_EQ(rotated.height, 142);
  // Centred both ways: the picture starts at (21, 46) of the square.
  EXPECT_EQ(rotated.pixels[46 * 142 + 21], s.pixels[0]);
  // Square pixels that map outside the source get the key colour, as the row just above the
  // picture shows.
  EXPECT_EQ(rotated.pixels[45 * 142 + 21], kSpriteKeyColour);
  releaseSprite(rotated);

  // A rotated draw by 0 must land on exactly the same screen pixels as a plain draw at the same
  // position, even though the rotated picture is a larger square.
  cmdDrawSprite(1, 40, 60);
  std::vector<uint16_t> plain(screen.backPixels, screen.backPixels + screen.pixelCount);
  std::fill(screen.backPixels, screen.backPixels + screen.pixelCount, 0);
  cmdDrawSpriteRotated(1, 40, 60, 0);
  EXPECT_TRUE(std::equal(plain.begin(), plain.end(), screen.backPixels));
}

TEST_F(SpriteDrawingTest, EquivalentAnglesGiveIdenticalPictures) {
  Sprite& s = makeSprite(1, 20, 12, coded);
  // The rotated pixels are copied out before the temporary sprite is released, so the vectors stay
  // valid after release.
  auto rotatedPixels = [&](float angle) {
    Sprite r;
    rotateSprite(s, angle, r);
    std::vector<uint16_t> out(r.pixels, r.pixels + r.width * r.height);
    releaseSprite(r);
    return out;
  };
  EXPECT_EQ(rotatedPixels(370.0f), rotatedPixels(10.0f));
  EXPECT_EQ(rotatedPixels(-350.0f), rotatedPixels(10.0f));
  EXPECT_EQ(rotatedPixels(720.0f + 90.0f), rotatedPixels(90.0f));
  // Non-finite and enormous angles end (no endless reduction) and give a picture.
  EXPECT_EQ(rotatedPixels(std::numeric_limits<float>::infinity()).size(), 28u * 28u);
  // For a 20 x 12 sprite, the square's side is 20 * 142 / 100 = 28, whatever the angle.
  EXPECT_EQ(rotatedPixels(1e30f).size(), 28u * 28u);
}

TEST_F(SpriteDrawingTest, RotationByNinetyTurnsColumnsIntoRows) {
  // A 2 x 2 sprite: S = 2, t = 1, sine of 90 degrees is close to 65536.
  EXPECT_NEAR(fastSine(90.0f / 57.296f), 65536, 64);
  EXPECT_EQ(fastSine(0.0f), 0);
  Sprite& s = makeSprite(1, 2, 2, coded);
  Sprite r;
  rotateSprite(s, 90.0f, r);
  ASSERT_EQ(r.width, 2);
  // Every destination pixel maps to some source pixel or the key; nothing outside the source.
  for (int32_t i = 0; i < 4; ++i) {
    const uint16_t v = r.pixels[i];
    EXPECT_TRUE(v == kSpriteKeyColour || (v >= coded(0, 0) && v <= coded(1, 1))) << i;
  }
  releaseSprite(r);
}

// The rotation as written out step by step, pixel by pixel: angle reduction (whole turns, then
// angles above 180 folded to 180 - angle), the polynomial sine of the reduced angle, and the same
// two steps applied to angle + 90 for the cosine.
std::vector<uint16_t> referenceRotation(const Sprite& source, float angle) {
  // Whole turns are removed with strict comparisons, so 360 stays 360 and then folds to 180 - 360
  // = -180. Likewise 270 folds to -90, and the odd polynomial below then gives the negative sine
  // that 270 needs.
  const auto reduce = [](float a) {
    while (a > 360.0f) a -= 360.0f;
    while (a < 0.0f) a += 360.0f;
    if (a > 180.0f) a = 180.0f - a;
    return a;
  };
  const auto sine = [&](float degrees) {
    const float r = reduce(degrees) / 57.296f;
    // The sine is a polynomial in r and r times |r|, then refined by a term in y|y| - y. Both
    // parts are odd in r, so a negative folded angle gives a negative result.
    float y = 1.2732446f * r - 0.40528795f * r * std::fabs(r);
    y = y + 0.225f * (y * std::fabs(y) - y);
    return static_cast<int64_t>(y * 65536.0f);
  };
  // The cosine is the sine of angle + 90, reduced and folded the same way. For angle 0 this is
  // sine(90), close to 65536.
  const int64_t sinF = sine(angle), cosF = sine(angle + 90.0f);
  // t is half the side, rounded down, and serves as the centre of the destination square.
  const int32_t side = std::max(source.width, source.height) * 142 / 100, t = side >> 1;
  std::vector<uint16_t> out;
  for (int32_t i = 0; i < side; ++i)
    for (int32_t j = 0; j < side; ++j) {
      // Each product is shifted down on its own before the sum, and source.width / 2 re-centres
      // the result. Rounding each term separately is part of the reference, because the real
      // rotation must match it bit for bit.
      const int64_t srcX = (((j - t) * cosF) >> 16) - (((i - t) * sinF) >> 16) + source.width / 2;
      const int64_t srcY = (((j - t) * sinF) >> 16) + (((i - t) * cosF) >> 16) + source.height / 2;
      const bool inside = srcX >= 0 && srcX < source.width && srcY >= 0 && srcY < source.height;
      // Destination pixels that map outside the source take the source's own key colour.
      out.push_back(inside ? source.pixels[srcY * source.width + srcX] : source.keyColour);
    }
  return out;
}

struct RotationCase {
  const char* name;
  float angle;
};

// RotationAngles uses GraphicsFixture directly, with angles that cover every folding branch of the
// reduction, including values at or just past 180, 360 and below 0.
class RotationAngles : public GraphicsFixture, public testing::WithParamInterface<RotationCase> {};

TEST_P(RotationAngles, MatchTheStepByStepRotation) {
  Sprite& s = makeSprite(1, 20, 12, coded);
  Sprite r;
  rotateSprite(s, GetParam().angle, r);
  // A null pixel pointer would make the copy below undefined, so the test stops here if the
  // rotation gives no picture.
  ASSERT_NE(r.pixels, nullptr);
  const std::vector<uint16_t> actual(r.pixels, r.pixels + r.width * r.height);
  releaseSprite(r);
  EXPECT_EQ(actual, referenceRotation(s, GetParam().angle));
}

// Each case is named by its name field, since test names cannot contain the minus sign or decimal
// point of the angle.
INSTANTIATE_TEST_SUITE_P(Degrees, RotationAngles,
                         testing::ValuesIn(std::vector<RotationCase>{{"plus30", 30.0f},
                                                                     {"plus90", 90.0f},
                                                                     {"plus181", 181.0f},
                                                                     {"plus270", 270.0f},
                                                                     {"plus359", 359.0f},
                                                                     {"plus360", 360.0f},
                                                                     {"minus1", -1.0f},
                                                                     {"minus90", -90.0f}}),
                         [](const testing::TestParamInfo<RotationCase>& info) { return info.param.name; });

TEST_F(SpriteDrawingTest, RotoZoomKeepsTheCentre) {
  makeSprite(1, 10, 10, [](int32_t, int32_t) { return static_cast<uint16_t>(0x07E0); });
  cmdDrawSpriteRotoZoom(1, 100, 100, 0, 2);
  // The 14 x 14 square doubled to 28 x 28 about the centre (105, 105): the green part is 20 wide.
  int32_t left = 320, right = -1;
  for (int32_t x = 0; x < 320; ++x)
    if (pixelAt(x, 105) == 0x07E0) {
      left = std::min(left, x);
      right = std::max(right, x);
    }
  // The midpoint of the green run must stay within one pixel of 105, the centre of the sprite
  // placed at (100, 100).
  EXPECT_NEAR((left + right + 1) / 2.0, 105.0, 1.0);
  EXPECT_NEAR(right - left + 1, 20, 2);
}

// A 10 x 10 sprite at (50, 50) has its centre at (55, 55). Doubled about that centre, it covers
// 45..64 on both axes, so 44 and 65 stay black.
TEST_F(SpriteDrawingTest, ZoomedDrawingGrowsAboutTheCentre) {
  makeSprite(1, 10, 10, coded);
  cmdDrawSpriteZoomed(1, 50, 50, 2, -2);  // negative factors do not mirror
  EXPECT_EQ(pixelAt(45, 45), coded(0, 0));
  EXPECT_EQ(pixelAt(44, 45), 0);
  EXPECT_EQ(pixelAt(64, 64), coded(9, 9));
  EXPECT_EQ(pixelAt(65, 64), 0);
}

TEST_F(SpriteDrawingTest, CollisionNeedsAnOpaquePixelOfBoth) {
  Sprite& a = makeSprite(1, 4, 4, coded);
  Sprite& ring = makeSprite(2, 4, 4, [](int32_t x, int32_t y) {
    return (x == 0 || y == 0 || x == 3 || y == 3) ? kSpriteKeyColour : coded(x, y);
  });
  // Placed at x = 4, the second copy starts just after the first copy's last column 3, so no
  // pixels overlap.
  EXPECT_EQ(spritesCollide(a, 0, 0, a, 4, 0), 0) << "edge to edge";
  // Only A's corner (3, 3) meets B's (0, 0), and both are opaque, which is enough to collide.
  EXPECT_EQ(spritesCollide(a, 0, 0, a, 3, 3), 1);
  // Column 3 of A overlaps column 0 of the ring, and every pixel there is the key.
  EXPECT_EQ(spritesCollide(a, 0, 0, ring, 3, 0), 0) << "overlap only on B's key pixels";
  // The ring's opaque inner pixel (2, 2) meets A's opaque (0, 0).
  EXPECT_EQ(spritesCollide(ring, 0, 0, a, 2, 2), 1);
  EXPECT_EQ(spritesCollide(ring, 0, 0, ring, 2, 2), 0) << "(2,2) of A meets B's key corner";
  EXPECT_EQ(cmdSpritesCollide(1, 0, 0, 2, 1, 1), 1);
  EXPECT_EQ(cmdSpritesCollide(1, 0, 0, 77, 1, 1), 0) << "an empty slot never collides";
  // A default-constructed sprite has no pixels, so it must report no collision rather than read
  // through a null pointer.
  Sprite empty;
  EXPECT_EQ(spritesCollide(a, 0, 0, empty, 0, 0), 0);
}

// The blend value is the argument times 255 with the fraction dropped, clamped to ±255. A non-zero
// argument never drops to 0: 0.001 gives 1. The alpha factor is the magnitude clamped to 1, and an
// argument of 0 gives factor 1.
TEST_F(SpriteDrawingTest, BlendModeCommand) {
  struct Case {
    double a;
    int32_t value;
    float factor;
  };
  for (const Case& c : {Case{0.001, 1, 0.001f}, Case{-0.001, -1, 0.001f}, Case{2, 255, 1.0f}, Case{-2, -255, 1.0f},
                        Case{0.5, 127, 0.5f}, Case{-0.5, -127, 0.5f}, Case{0, 0, 1.0f}, Case{1000, 255, 1.0f},
                        Case{-1000, -255, 1.0f}}) {
    SCOPED_TRACE(c.a);
    cmdSetBlendMode(c.a);
    EXPECT_EQ(screen.blendValue, c.value);
    EXPECT_FLOAT_EQ(renderer->alphaFactor, c.factor);
  }
  cmdSetBlendMode(0.5);
  // Presenting a frame resets the blend value, so a blend set for one frame does not carry over
  // into the next.
  renderer->presentFrame();
  EXPECT_EQ(screen.blendValue, 0) << "a present ends the blend mode";
}

TEST_F(SpriteDrawingTest, SlotNumbersOutsideTheTableAreIgnored) {
  // A one-pixel, 24-bit BMP. The same file is used for every out-of-range slot below and, at the
  // end, for the last valid slot.
  writeBytes(tempPath("s.bmp"), bmpBytes(1, 1, 24, {}, {1, 2, 3, 0}));
  // The slots tried are below 0, one past the 65536-entry range, huge, hugely negative and NaN.
  // Each must be turned away before it is used as an index.
  for (double slot : {-1.0, 65536.0, 1e12, -1e300, std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(cmdLoadSprite(slot, RuntimeString(tempPath("s.bmp").c_str())), 0);
    // The width and height start at 9, so reading 0 proves the command wrote them.
    Number w = 9, h = 9;
    cmdGetSpriteSize(slot, w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    cmdDrawSprite(slot, 0, 0);
    cmdDrawSpriteStretched(slot, 0, 0, 10, 10);
    cmdDrawSpriteRotoZoom(slot, 0, 0, 30, 2);
    cmdGrabSprite(slot, 0, 0, 10, 10);
  }
  // None of the draw or grab commands with a bad slot may have touched the screen.
  EXPECT_EQ(countPixels(0), 320 * 240);
  EXPECT_EQ(cmdLoadSprite(65535, RuntimeString(tempPath("s.bmp").c_str())), 1) << "the last slot works";
}

TEST_F(SpriteDrawingTest, LoadSpriteMissingFileEmptiesTheSlot) {
  makeSprite(5, 4, 4, coded);
  // A load that fails must clear the slot, not keep the sprite made above. The first slotSizes
  // table then holds -1 for slot 5.
  EXPECT_EQ(cmdLoadSprite(5, RuntimeString("no-such-file.bmp")), 0);
  Number w = 9, h = 9;
  cmdGetSpriteSize(5, w, h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(renderer->slotSizes[0][5], -1);
}

TEST_F(SpriteDrawingTest, LoadedSpriteUsesTheKeyAndSlotSizes) {
  // 3 x 1: key, RGB(255,0,129), white.
  writeBytes(tempPath("k.bmp"), bmpBytes(3, 1, 24, {}, {128, 0, 255, 129, 0, 255, 255, 255, 255, 0, 0, 0}));
  ASSERT_EQ(cmdLoadSprite(7, RuntimeString(tempPath("k.bmp").c_str())), 1);
  const Sprite& s = renderer->sprites[7];
  EXPECT_EQ(s.pixels[0], kSpriteKeyColour);
  EXPECT_EQ(s.pixels[1], kSpriteKeyColour);
  EXPECT_EQ(s.pixels[2], 0xFFFF);
  // The true key pixel makes the loaded sprite count as transparent, so it is drawn with the keyed
  // copy.
  EXPECT_EQ(s.hasTransparency, 1);
  // The third slotSizes table records the sprite's width, 3.
  EXPECT_EQ(renderer->slotSizes[2][7], 3);
  cmdDrawSprite(7, 0, 0);
  EXPECT_EQ(pixelAt(0, 0), 0);
  EXPECT_EQ(pixelAt(1, 0), 0) << "the opaque key-coloured pixel is skipped by the keyed copy";
  EXPECT_EQ(pixelAt(2, 0), 0xFFFF);
}

TEST_F(SpriteDrawingTest, GrabCopiesOnlyTheVisiblePart) {
  // The screen is filled with x + 3y + 1, which is never 0. A grabbed pixel can then be told apart
  // from the key fill and compared with its screen source.
  for (int32_t y = 0; y < 240; ++y)
    for (int32_t x = 0; x < 320; ++x) setPixelAt(x, y, static_cast<uint16_t>(x + y * 3 + 1));
  renderer->setViewport(10, 10, 100, 100);
  // The grab is given in viewport coordinates: (-2, -3) with size 6 x 5. Sprite pixel (2, 3)
  // therefore sits at viewport (0, 0), which is screen (10, 10).
  cmdGrabSprite(3, -2, -3, 6, 5);
  const Sprite& s = renderer->sprites[3];
  ASSERT_EQ(s.width, 6);
  ASSERT_NE(s.pixels, nullptr);
  EXPECT_EQ(s.pixels[3 * 6 + 2], pixelAt(10, 10)) << "(2, 3) of the sprite is the viewport's origin";
  EXPECT_EQ(s.pixels[0], kSpriteKeyColour) << "outside the viewport: filled with the key";
  EXPECT_EQ(s.hasTransparency, 1);
  EXPECT_EQ(renderer->slotSizes[2][3], 6);
  // x = 200 is past the viewport's width of 100, so no pixel of the grab is visible.
  cmdGrabSprite(4, 200, 0, 5, 5);
  EXPECT_EQ(renderer->sprites[4].width, 5) << "wholly outside: a size without pixels";
  EXPECT_EQ(renderer->sprites[4].pixels, nullptr);
}

}  // namespace

namespace {

// The span loops use a 16-bit rewrite of the blend arithmetic; it must equal the plain formulas for
// every blend value.
// The fills choose among byte fills, word fills and inline 16-byte stores by colour, width and
// where the span starts; every choice must write exactly the span.
TEST(FillSpans, WriteExactlyTheSpanAtEveryStartAndWidth) {
  // The area has one guard row above and one below the written rows. The start of 0..3 shifts
  // where the span begins, widths go one by one up to 19 and then in steps of 37 up to 300, and
  // every word outside the span must keep 0xBEEF.
  constexpr int32_t kPitch = 340, kRows = 3;
  std::vector<uint16_t> area(kPitch * (kRows + 2));
  // 0x5A5A and 0x0000 have equal high and low bytes, while 0x1234 does not, so both the byte-fill
  // and word-fill choices are covered.
  for (const uint16_t colour : {uint16_t{0x1234}, uint16_t{0x5A5A}, uint16_t{0x0000}})
    for (int32_t start = 0; start < 4; ++start)
      for (int32_t width = 0; width <= 300; width += width < 20 ? 1 : 37) {
        std::fill(area.begin(), area.end(), 0xBEEF);
        uint16_t* first = area.data() + kPitch + start;
        fillRectangle(first, kPitch, width, kRows, colour);
        // The single-span fill writes the row just below the rectangle's three rows. That is why
        // the check below counts rows 0..kRows inclusive as inside.
        fillSpan(first + kRows * kPitch, width, colour);  // one more row, through the single-span fill
        int32_t wrong = 0;
        for (int32_t i = 0; i < static_cast<int32_t>(area.size()); ++i) {
          // Row and column are measured from the first written word, and the guard row above gives
          // row -1.
          const int32_t row = i / kPitch - 1, column = i % kPitch - start;
          const bool inside = row >= 0 && row <= kRows && column >= 0 && column < width;
          wrong += area[i] != (inside ? colour : 0xBEEF);
        }
        EXPECT_EQ(wrong, 0) << "colour " << colour << " start " << start << " width " << width;
      }
}

// There are four guard words before the copy. A start of 0 or 1 changes the alignment of both
// pointers together, and counts run through every length from 0 to 130.
TEST(FillSpans, ShortCopiesWriteExactlyTheSpan) {
  std::vector<uint16_t> source(140), area(150);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint16_t>(0x100 + i);
  for (int32_t start = 0; start < 2; ++start)
    for (int32_t count = 0; count <= 130; ++count) {
      std::fill(area.begin(), area.end(), 0xBEEF);
      copyShortSpan(area.data() + 4 + start, source.data() + start, count);
      int32_t wrong = 0;
      for (int32_t i = 0; i < static_cast<int32_t>(area.size()); ++i) {
        const int32_t n = i - 4 - start;
        wrong += area[i] != (n >= 0 && n < count ? source[n + start] : 0xBEEF);
      }
      EXPECT_EQ(wrong, 0) << "start " << start << " count " << count;
    }
}

// Rectangle copies choose between inline 16-byte pieces and a library call per row by width; every
// choice must copy exactly the rectangle, row by row at both pitches, wherever the rows start.
TEST(FillSpans, RectangleCopiesWriteExactlyTheRectangle) {
  // The source pitch differs from the destination pitch, so a copy that used one pitch for both
  // would misplace every row after the first.
  constexpr int32_t kPitch = 340, kSourcePitch = 310, kRows = 3;
  std::vector<uint16_t> source(kSourcePitch * kRows + 4), area(kPitch * (kRows + 2));
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint16_t>(0x100 + i);
  for (int32_t start = 0; start < 4; ++start)
    for (int32_t width = 0; width <= 300; width += width < 140 ? 1 : 37) {
      std::fill(area.begin(), area.end(), 0xBEEF);
      // The source start moves the opposite way to the destination start, so the two pointers meet
      // with different alignments.
      const uint16_t* from = source.data() + (3 - start);
      copyRectangle(area.data() + kPitch + start, kPitch, from, kSourcePitch, width, kRows);
      int32_t wrong = 0;
      for (int32_t i = 0; i < static_cast<int32_t>(area.size()); ++i) {
        const int32_t row = i / kPitch - 1, column = i % kPitch - start;
        const bool inside = row >= 0 && row < kRows && column >= 0 && column < width;
        wrong += area[i] != (inside ? from[row * kSourcePitch + column] : 0xBEEF);
      }
      EXPECT_EQ(wrong, 0) << "start " << start << " width " << width;
    }
}

TEST(BlendSpans, EqualThePixelFormulasForEveryBlendValue) {
  // A fixed seed for a linear congruential generator makes every run test the same pseudo-random
  // pixels.
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<uint16_t>(seed >> 16);
  };
  std::vector<uint16_t> d(64), s(64), out(64);
  for (int32_t b = -255; b <= 255; ++b) {
    if (b == 0) continue;
    for (int round = 0; round < 40; ++round) {
      for (int32_t i = 0; i < 64; ++i) {
        d[i] = next();
        // Every seventh source pixel is the key, so the keyed span has to pass over key pixels
        // among the blended ones.
        s[i] = i % 7 == 0 ? kSpriteKeyColour : next();
      }
      if (round == 0) {
        // The first round plants white onto white, white onto black and black onto white, the
        // cases where saturation and truncation show.
        d[1] = 0xFFFF, s[1] = 0xFFFF, d[2] = 0, s[2] = 0xFFFF, d[3] = 0xFFFF, s[3] = 0;
      }
      out = d;
      blendSpanKeyed(out.data(), s.data(), 64, b, kSpriteKeyColour);
      for (int32_t i = 0; i < 64; ++i) {
        // The reference keeps the destination under a key pixel, mixes for negative blend values
        // and adds for positive ones.
        const uint16_t expected = s[i] == kSpriteKeyColour ? d[i]
                                  : b < 0                  ? mixPixel(d[i], s[i], b)
                                                           : addPixel(d[i], s[i], b);
        ASSERT_EQ(out[i], expected) << "b " << b << " d " << d[i] << " s " << s[i];
      }
      out = d;
      // The fill blends one colour across the span. Its reference applies no key check, whatever
      // colour s[5] happens to be.
      blendFillSpan(out.data(), 64, b, s[5]);
      for (int32_t i = 0; i < 64; ++i)
        ASSERT_EQ(out[i], b < 0 ? mixPixel(d[i], s[5], b) : addPixel(d[i], s[5], b)) << "fill, b " << b;
    }
  }
}

}  // namespace
