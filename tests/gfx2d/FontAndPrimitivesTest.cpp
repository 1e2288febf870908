// Fonts (sheet cutting, built-in font, printing) and primitives (pixels, lines, rectangles,
// read-back, BMP writing).
#include <gtest/gtest.h>

#include "GraphicsFixture.h"
#include "PictureFiles.h"
#include "commands/gfx2d/FontCommands.h"
#include "commands/gfx2d/PrimitiveCommands.h"
#include "commands/gfx2d/SpriteCommands.h"
#include "gfx2d/BitmapFont.h"
#include "gfx2d/ImageLoader.h"
#include "gfx2d/Primitives.h"

namespace {

using FontTest = GraphicsFixture;
using PrimitivesTest = GraphicsFixture;

constexpr uint16_t kWhite = 0xFFFF;
// The colour is stored in RGB565: 8 >> 3 is 1 for red and blue and 8 >> 2 is 2 for green, giving
// 0x0841.
constexpr uint16_t kOutline = 0x0841;  // RGB(8, 8, 8)

// The white pixels of '!' get outline pixels on the sides and above and below them; diagonal
// neighbours keep the key colour.
TEST_F(FontTest, BuiltInExclamationMark) {
  BitmapFont& font = renderer->font(0);
  buildDefaultFont(font);
  EXPECT_EQ(font.glyphWidth, 8);
  EXPECT_EQ(font.glyphHeight, 8);
  EXPECT_EQ(font.glyphCount, 128);
  const Sprite& glyph = font.glyphs['!'];
  ASSERT_NE(glyph.pixels, nullptr);
  auto at = [&](int32_t k, int32_t r) { return glyph.pixels[r * 8 + k]; };
  for (int32_t r : {2, 3, 4, 6}) {
    SCOPED_TRACE(r);
    EXPECT_EQ(at(3, r), kWhite);
    EXPECT_EQ(at(2, r), kOutline);
    EXPECT_EQ(at(4, r), kOutline);
  }
  EXPECT_EQ(at(3, 1), kOutline) << "above the top";
  EXPECT_EQ(at(3, 5), kOutline) << "the gap between bar and dot";
  EXPECT_EQ(at(3, 7), kOutline) << "below the dot";
  EXPECT_EQ(at(2, 1), kSpriteKeyColour) << "diagonal neighbours stay transparent";
  EXPECT_EQ(at(0, 0), kSpriteKeyColour);
  EXPECT_EQ(font.glyphs[10].hasTransparency, 1) << "control codes are empty cells";
}

TEST_F(FontTest, SheetShapesGiveCellSizesAndCounts) {
  struct Case {
    int32_t w, h, cellW, cellH, count;
  };
  // A wide sheet is cut into 16 columns by 8 rows (128 glyphs) and the 128 x 256 sheet into 16 by
  // 16 (256 glyphs). A 130-pixel width gives 8-pixel cells, with the 2 leftover columns dropped.
  for (const Case& c : {Case{256, 128, 16, 16, 128}, Case{128, 256, 8, 16, 256}, Case{640, 240, 40, 30, 128},
                        Case{130, 64, 8, 8, 128}}) {
    SCOPED_TRACE(c.w);
    RgbaImage sheet;
    ASSERT_TRUE(sheet.allocate(c.w, c.h));
    BitmapFont font;
    cutSheet(font, sheet);
    EXPECT_EQ(font.glyphWidth, c.cellW);
    EXPECT_EQ(font.glyphHeight, c.cellH);
    EXPECT_EQ(font.glyphCount, c.count);
    EXPECT_EQ(font.glyphs[c.count - 1].width, c.cellW);
    // The font here is local, not a renderer slot, so its glyphs are freed by hand.
    releaseFont(font);
  }
}

TEST_F(FontTest, PrintingAdvancesByTheCellWidthAndWrapsHighBytes) {
  cmdLoadFont(0, RuntimeString(""));  // built-in
  cmdPrintText(RuntimeString("AB"), 10, 5);
  // 'A' (0x00A5394E) and 'B' (0x00E5194E): glyph row 1 holds bits 1, 2, 3 (cell columns 2 ... 4).
  EXPECT_EQ(pixelAt(10 + 1, 5 + 1), kOutline);
  EXPECT_EQ(pixelAt(10 + 2, 5 + 1), kWhite);
  // The second cell starts at 10 + 8, because each character moves right by the 8-pixel cell
  // width.
  EXPECT_EQ(pixelAt(18 + 1, 5 + 1), kOutline) << "B starts at x = 18";
  EXPECT_EQ(pixelAt(18 + 2, 5 + 1), kWhite);
  EXPECT_EQ(pixelAt(17, 5 + 1), 0) << "nothing between the cells";
  // Byte 200 with 128 glyphs draws glyph 72, 'H'.
  std::vector<uint16_t> h(screen.backPixels, screen.backPixels + screen.pixelCount);
  // The whole back buffer is compared after drawing byte 200 and then 'H' from a cleared buffer,
  // so the two must match in position as well as shape.
  std::fill(screen.backPixels, screen.backPixels + screen.pixelCount, 0);
  cmdPrintText(RuntimeString("\xC8"), 100, 100);
  std::vector<uint16_t> wrapped(screen.backPixels, screen.backPixels + screen.pixelCount);
  std::fill(screen.backPixels, screen.backPixels + screen.pixelCount, 0);
  cmdPrintText(RuntimeString("H"), 100, 100);
  EXPECT_TRUE(std::equal(wrapped.begin(), wrapped.end(), screen.backPixels));
}

TEST_F(FontTest, FontNumbersAreClampedAndMissingFilesInstallTheBuiltInFont) {
  cmdLoadFont(20, RuntimeString("no-such-font.bmp"));
  // Slot 20 is clamped to 15, and because the file is missing, that slot gets the built-in 8-pixel
  // font.
  EXPECT_EQ(currentFont, 15);
  EXPECT_EQ(renderer->fonts[15].glyphWidth, 8);
  cmdLoadFont(-3, RuntimeString("no-such-font.bmp"));
  EXPECT_EQ(currentFont, 0);
  Number w = 0, h = 0;
  cmdGetFontSize(w, h);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 8);
  cmdSetFont(99);
  EXPECT_EQ(currentFont, 15);
  // This sets the current font back to 0 for the code that follows.
  cmdSetFont(0);
}

TEST_F(FontTest, SheetFromFileHasBlackTransparent) {
  // 32 x 16 24-bit sheet: 2 x 2 cells, all white except a black pixel at (0, 0) of each cell.
  std::vector<uint8_t> data(32 * 3 * 16, 255);
  // BMP rows are stored bottom-up, so screen row y is file row 15 - y. A black pixel at every even
  // x and y puts one at (0, 0) of each 2 x 2 cell, and the 32 x 16 sheet is cut into 16 by 8 cells
  // of 2 x 2 pixels.
  for (int32_t y = 0; y < 16; y += 2)
    for (int32_t x = 0; x < 32; x += 2) {
      const int32_t fileRow = 15 - y;
      std::fill_n(&data[(fileRow * 32 + x) * 3], 3, 0);
    }
  writeBytes(tempPath("font.bmp"), bmpBytes(32, 16, 24, {}, data));
  cmdLoadFont(2, RuntimeString(tempPath("font.bmp").c_str()));
  const BitmapFont& font = renderer->fonts[2];
  EXPECT_EQ(font.glyphWidth, 2);
  EXPECT_EQ(font.glyphHeight, 2);
  EXPECT_EQ(font.glyphs[0].pixels[0], kSpriteKeyColour);
  EXPECT_EQ(font.glyphs[0].pixels[1], kWhite);
  cmdSetFont(0);
}

TEST_F(PrimitivesTest, LineEndpointsAndSinglePoint) {
  cmdDrawLine(0, 0, 3, 1, 0xFFFFFF);
  // The line from (0, 0) to (3, 1) takes one pixel per column, so it plots exactly four pixels,
  // both ends included.
  for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {2, 1}, {3, 1}}) EXPECT_EQ(pixelAt(x, y), kWhite) << x << "," << y;
  EXPECT_EQ(countPixels(kWhite), 4);
  cmdDrawLine(50, 50, 50, 50, 0xFFFFFF);
  EXPECT_EQ(countPixels(kWhite), 5);
  // Steep and reversed lines draw both ends too.
  cmdDrawLine(100, 20, 98, 10, 0xFF);
  EXPECT_EQ(pixelAt(100, 20), 0xF800);
  EXPECT_EQ(pixelAt(98, 10), 0xF800);
  EXPECT_EQ(countPixels(0xF800), 11);
}

TEST_F(PrimitivesTest, LinesFarOutsideTheScreenEnd) {
  // The line must finish despite endpoints four billion columns apart, and it plots exactly the
  // 320 pixels of row 5.
  cmdDrawLine(-2e9, 5, 2e9, 5, 0xFFFFFF);
  EXPECT_EQ(countPixels(kWhite), 320);
}

TEST_F(PrimitivesTest, PixelsUseTheClipOriginButNotTheClipRectangle) {
  // The viewport starts at (100, 50), so (0, 0) lands there and (200, 0) lands at (300, 50),
  // outside the 50-pixel clip but still drawn; x = 1000 falls off the screen and plots nothing.
  renderer->setViewport(100, 50, 50, 50);
  cmdSetPixel(0, 0, 0xFFFFFF);
  cmdSetPixel(200, 0, 0xFFFFFF);
  EXPECT_EQ(pixelAt(100, 50), kWhite);
  EXPECT_EQ(pixelAt(300, 50), kWhite);
  cmdSetPixel(1000, 0, 0xFFFFFF);
  EXPECT_EQ(countPixels(kWhite), 2);
}

TEST_F(PrimitivesTest, FillRectIncludesBothCorners) {
  // The two corners (10, 10) and (5, 5) are given in reverse order and both are included, so the
  // fill is 6 by 6, which is 36 pixels.
  cmdFillRect(10, 10, 5, 5, 0xFFFFFF);
  EXPECT_EQ(countPixels(kWhite), 36);
  EXPECT_EQ(pixelAt(5, 5), kWhite);
  EXPECT_EQ(pixelAt(10, 10), kWhite);
  EXPECT_EQ(pixelAt(11, 10), 0);
  cmdFillRect(-100, -100, -50, -50, 0xFF);
  cmdFillRect(400, 0, 500, 10, 0xFF);
  EXPECT_EQ(countPixels(0xF800), 0) << "wholly off the screen";
  // The corners (-10, -10) and (2, 2) are clipped to 0 ... 2, which leaves 3 by 3, 9 pixels.
  cmdFillRect(-10, -10, 2, 2, 0xFF);
  EXPECT_EQ(countPixels(0xF800), 9) << "clipped to the screen";
}

TEST_F(PrimitivesTest, BlendedFillMovesByTheClipOrigin) {
  renderer->setViewport(10, 20, 50, 50);
  cmdSetBlendMode(1.0);
  // With blending on, the fill starts at the viewport origin (10, 20) and covers 2 x 2 pixels.
  fillRect(0, 0, 2, 2, 0xF800);  // add 255 onto black: 0xF800 * 255 >> 8, masked, is 0xF000
  EXPECT_EQ(pixelAt(10, 20), 0xF000);
  EXPECT_EQ(pixelAt(11, 21), 0xF000);
  EXPECT_EQ(countPixels(0xF000), 4);
  cmdSetBlendMode(0);
  fillRect(0, 0, 2, 2, 0x07E0);
  EXPECT_EQ(pixelAt(0, 0), 0x07E0) << "the unblended fill uses screen coordinates";
}

TEST_F(PrimitivesTest, GetPixelReturnsTheStoredChannels) {
  cmdSetPixel(3, 4, 0xFFFFFF);
  // White stored as RGB565 reads back as 0xF8FCF8 (16317688), because the low bits of each channel
  // are lost.
  EXPECT_EQ(cmdGetPixel(3, 4), 16317688);
  cmdSetPixel(5, 4, 0x123456);
  EXPECT_EQ(cmdGetPixel(5, 4), fromRgb565(toRgb565(0x123456)));
  EXPECT_EQ(cmdGetPixel(-1, 0), 0);
  EXPECT_EQ(cmdGetPixel(320, 0), 0);
}

TEST_F(PrimitivesTest, SavedFiveByTwoSpriteIsEightySixBytes) {
  makeSprite(9, 5, 2, [](int32_t, int32_t y) { return y == 0 ? static_cast<uint16_t>(0xF800) : uint16_t{0x001F}; });
  ASSERT_EQ(cmdSaveSprite(9, RuntimeString(tempPath("s.bmp").c_str())), 1);
  const std::vector<uint8_t> bytes = readBytes(tempPath("s.bmp"));
  // Each row is 5 pixels of 3 bytes, 15 bytes, padded to 16; two rows give 32 bytes, and with the
  // 54-byte header that makes 86.
  ASSERT_EQ(bytes.size(), 86u);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[2], 86);
  EXPECT_EQ(bytes[10], 54);
  EXPECT_EQ(bytes[28], 24);
  EXPECT_EQ(bytes[38], 0x10);  // 10000 = 0x2710
  EXPECT_EQ(bytes[39], 0x27);
  // Bottom row (blue) first: B = 0xF8; then one zero byte after 15 bytes of pixels.
  EXPECT_EQ(bytes[54], 0xF8);
  // The blue pixel is stored as bytes B, G, R, so its red byte at 56 is zero. Byte 69 is the
  // padding byte after the bottom row's 15 pixel bytes, and the top row starts at byte 70.
  EXPECT_EQ(bytes[56], 0);
  EXPECT_EQ(bytes[69], 0);
  EXPECT_EQ(bytes[70 + 2], 0xF8) << "top row red";
  // The file reads back through our own loader.
  RgbaImage image;
  ASSERT_TRUE(loadBmp(image, tempPath("s.bmp").c_str(), -1));
  EXPECT_EQ(image.rgba[0], 0xF8);
}

TEST_F(PrimitivesTest, SaveScreenAndUnwritablePaths) {
  cmdSetPixel(0, 0, 0xFFFFFF);
  ASSERT_EQ(cmdSaveScreen(RuntimeString(tempPath("screen.bmp").c_str())), 1);
  // A screen row is 320 * 3 = 960 bytes, a multiple of four, so no padding is added.
  EXPECT_EQ(readBytes(tempPath("screen.bmp")).size(), 54u + 960u * 240u);
  EXPECT_EQ(cmdSaveScreen(RuntimeString("/no/such/folder/x.bmp")), 0);
  // Slot 70000 is not a sprite slot, so nothing is saved.
  EXPECT_EQ(cmdSaveSprite(70000, RuntimeString(tempPath("x.bmp").c_str())), 0);
  // A write that fails after the open (a full disk) is a failure, not a saved screen.
  EXPECT_EQ(cmdSaveScreen(RuntimeString("/dev/full")), 0);
}

}  // namespace

namespace {

// Skipping the part of a line before the screen must land on exactly the pixels the full walk
// plots. The reference walks every step.
std::vector<std::pair<int64_t, int64_t>> referenceLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  std::vector<std::pair<int64_t, int64_t>> points;
  const int64_t dx = std::llabs(x2 - x1), dy = std::llabs(y2 - y1);
  const int64_t sx = x2 > x1 ? 1 : x2 < x1 ? -1 : 0, sy = y2 > y1 ? 1 : y2 < y1 ? -1 : 0;
  int64_t x = x1, y = y1;
  // When dy < dx, x is the major axis: every step moves x, and y moves when the error term is at
  // least 1. The other branch swaps the roles. 64-bit values keep the far-off-screen endpoints
  // from overflowing.
  if (dy < dx) {
    int64_t e = 2 * dy - dx;
    for (int64_t n = 0; n <= dx; ++n) {
      points.push_back({x, y});
      x += sx;
      if (e >= 1)
        y += sy, e += 2 * dy - 2 * dx;
      else
        e += 2 * dy;
    }
  } else {
    int64_t e = 2 * dx - dy;
    for (int64_t n = 0; n <= dy; ++n) {
      points.push_back({x, y});
      y += sy;
      if (e >= 1)
        x += sx, e += 2 * dx - 2 * dy;
      else
        e += 2 * dx;
    }
  }
  return points;
}

TEST_F(PrimitivesTest, LinesStartingOffScreenPlotTheSamePixelsAsTheFullWalk) {
  struct Case {
    int32_t x1, y1, x2, y2;
  };
  for (const Case& c : {Case{-5000, -300, 400, 200}, Case{6000, 100, -300, 7}, Case{-77, -9000, 200, 250},
                        Case{100, 9000, 3, -20}, Case{-1000, 50, 1000, 51}, Case{-333, -1, 500, 239}}) {
    SCOPED_TRACE(std::to_string(c.x1) + "," + std::to_string(c.y1));
    std::fill(screen.backPixels, screen.backPixels + screen.pixelCount, 0);
    // The reference points are masked to the screen and compared with the whole back buffer, so a
    // skipped-ahead walk that lands one pixel off shows up as a mismatch.
    drawLine(c.x1, c.y1, c.x2, c.y2, kWhite);
    std::vector<uint16_t> expected(320 * 240, 0);
    for (auto [x, y] : referenceLine(c.x1, c.y1, c.x2, c.y2))
      if (x >= 0 && x < 320 && y >= 0 && y < 240) expected[y * 320 + x] = kWhite;
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), screen.backPixels));
    // Each case must cross the screen, so the equality check is not met by two empty screens.
    EXPECT_GT(countPixels(kWhite), 0);
  }
}

}  // namespace
