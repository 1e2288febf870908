// Picture decoding: BMP rows and keys, malformed BMP headers, PNG transformations and failures.
#include <gtest/gtest.h>

#include "PictureFiles.h"
#include "TestFolder.h"
#include "gfx2d/ImageLoader.h"
#include "gfx2d/Screen.h"

namespace {

// The decoder tests write their pictures into a folder of their own.
class DecoderTest : public ::testing::Test {
 protected:
  std::string temp(const std::string& name) const { return folder.path(name); }
  TestFolder folder;
};
using BmpDecoder = DecoderTest;
using PngDecoder = DecoderTest;

// A 24-bit BMP of w x h whose pixel (x, y) (top-down) has R = x, G = y, B = 7.
std::vector<uint8_t> gradient24(int32_t w, int32_t h, bool topDown = false) {
  // BMP rows are padded to a multiple of four bytes. For w = 5 that is 15 + 3 = 18, masked down to
  // 16.
  const int32_t rowSize = (w * 3 + 3) & ~3;
  // Padding bytes are 0xEE, not zero, so a decoder that read padding as pixel data would produce
  // wrong colours.
  std::vector<uint8_t> data(static_cast<size_t>(rowSize) * h, 0xEE);
  for (int32_t fileRow = 0; fileRow < h; ++fileRow) {
    // A bottom-up file stores the picture's last row first. With h = 3, file row 0 holds y = 2.
    const int32_t y = topDown ? fileRow : h - 1 - fileRow;
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* p = &data[fileRow * rowSize + x * 3];
      // Bytes go in B, G, R order, so blue is the constant 7, green carries y and red carries x.
      p[0] = 7;
      p[1] = static_cast<uint8_t>(y);
      p[2] = static_cast<uint8_t>(x);
    }
  }
  return bmpBytes(w, topDown ? -h : h, 24, {}, data);
}

const uint8_t* pixel(const RgbaImage& image, int32_t x, int32_t y) { return image.rgba + (y * image.width + x) * 4; }

TEST_F(BmpDecoder, RowsArePaddedToFourBytesAndStoredBottomUp) {
  // Widths 1 to 5 give 3, 6, 9, 12 and 15 data bytes, so padding of 1, 2, 3, 0 and 1 bytes is each
  // exercised.
  for (int32_t w : {1, 2, 3, 4, 5}) {
    SCOPED_TRACE(w);
    writeBytes(temp("g.bmp"), gradient24(w, 3));
    RgbaImage image;
    ASSERT_TRUE(loadBmp(image, temp("g.bmp").c_str(), -1));
    ASSERT_EQ(image.width, w);
    ASSERT_EQ(image.height, 3);
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const uint8_t* p = pixel(image, x, y);
        EXPECT_EQ(p[0], x);
        EXPECT_EQ(p[1], y);
        EXPECT_EQ(p[2], 7);
        EXPECT_EQ(p[3], 255);
      }
  }
}

TEST_F(BmpDecoder, NegativeHeightLoadsUpsideDown) {
  writeBytes(temp("td.bmp"), gradient24(3, 4, true));
  RgbaImage image;
  ASSERT_TRUE(loadBmp(image, temp("td.bmp").c_str(), -1));
  EXPECT_EQ(image.height, 4);
  // The file holds G = 0 in its first row and G = 3 in its last. The loader keeps the height's
  // magnitude but still reads rows bottom-up, so image row 0 gets G = 3.
  EXPECT_EQ(pixel(image, 0, 0)[1], 3) << "the file's first row is taken as the bottom row";
}

TEST_F(BmpDecoder, ThirtyTwoAndEightBitRows) {
  // 32-bit, width 3: 12-byte rows, the fourth byte ignored.
  std::vector<uint8_t> data32 = {1, 2, 3, 99, 4, 5, 6, 99, 7, 8, 9, 99};
  writeBytes(temp("p32.bmp"), bmpBytes(3, 1, 32, {}, data32));
  RgbaImage image;
  ASSERT_TRUE(loadBmp(image, temp("p32.bmp").c_str(), -1));
  // Pixel 2 is the bytes 7, 8, 9, 99, so red is 9, blue is 7, and alpha is 255 whatever the fourth
  // byte holds.
  EXPECT_EQ(pixel(image, 2, 0)[0], 9);
  EXPECT_EQ(pixel(image, 2, 0)[2], 7);
  EXPECT_EQ(pixel(image, 2, 0)[3], 255);

  // 8-bit, width 5: 8-byte rows; two rows, palette of two entries (B, G, R, x).
  std::vector<uint8_t> palette = {10, 20, 30, 0, 40, 50, 60, 0};
  // Each row is five index bytes plus three padding bytes. The first file row 0, 1, 0, 1, 0
  // becomes the bottom row (y = 1), and the second row, all index 1, becomes y = 0.
  std::vector<uint8_t> data8 = {0, 1, 0, 1, 0, 0xEE, 0xEE, 0xEE, 1, 1, 1, 1, 1, 0xEE, 0xEE, 0xEE};
  writeBytes(temp("p8.bmp"), bmpBytes(5, 2, 8, palette, data8));
  ASSERT_TRUE(loadBmp(image, temp("p8.bmp").c_str(), -1));
  EXPECT_EQ(pixel(image, 1, 1)[0], 60);  // bottom row = first file row: index 1
  EXPECT_EQ(pixel(image, 0, 1)[0], 30);
  // Index 1 sits on the top row, and palette entry 1 has blue 40, which lands in byte 2.
  EXPECT_EQ(pixel(image, 0, 0)[2], 40);
}

TEST_F(BmpDecoder, OnlyTheExactKeyColourBecomesTransparent) {
  // RGB(255, 0, 128) and RGB(255, 0, 129) map to the same RGB565, but only the first is the key.
  std::vector<uint8_t> data = {128, 0, 255, 129, 0, 255, 0, 0};
  writeBytes(temp("key.bmp"), bmpBytes(2, 1, 24, {}, data));
  RgbaImage image;
  ASSERT_TRUE(loadBmp(image, temp("key.bmp").c_str(), kSpriteKeyNumber));
  EXPECT_EQ(pixel(image, 0, 0)[3], 0);
  EXPECT_EQ(pixel(image, 0, 0)[0], 0);
  EXPECT_EQ(pixel(image, 1, 0)[3], 255);
  ASSERT_TRUE(loadBmp(image, temp("key.bmp").c_str(), -1));
  EXPECT_EQ(pixel(image, 0, 0)[3], 255) << "no key, no transparency";
}

struct BadBmp {
  const char* name;
  std::vector<uint8_t> bytes;
};

std::vector<BadBmp> badBmps() {
  // A valid 4 x 4 file with 12-byte rows and 48 pixel bytes, used as the base for the signature
  // and truncation cases.
  std::vector<uint8_t> ok = gradient24(4, 4);
  std::vector<BadBmp> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"only part of the file header", {'B', 'M', 0, 0}});
  auto wrongSignature = ok;
  wrongSignature[1] = 'A';
  cases.push_back({"wrong signature", wrongSignature});
  cases.push_back({"zero width", bmpBytes(0, 4, 24, {}, std::vector<uint8_t>(64))});
  cases.push_back({"negative width", bmpBytes(-4, 4, 24, {}, std::vector<uint8_t>(64))});
  cases.push_back({"zero height", bmpBytes(4, 0, 24, {}, {})});
  cases.push_back({"height INT32_MIN", bmpBytes(4, INT32_MIN, 24, {}, std::vector<uint8_t>(64))});
  cases.push_back({"16 bits per pixel", bmpBytes(4, 4, 16, {}, std::vector<uint8_t>(32))});
  // 3,000,000 x 2,000,000 pixels overflows a 32-bit product, and only 64 bytes follow the header.
  cases.push_back({"absurd size", bmpBytes(3000000, 2000000, 24, {}, std::vector<uint8_t>(64))});
  // 16385 * 3 + 1 = 49156 bytes is exactly one padded row, so only the width itself can make this
  // case fail.
  cases.push_back({"wider than the limit", bmpBytes(16385, 1, 24, {}, std::vector<uint8_t>(16385 * 3 + 1))});
  // Offset 20 falls inside the 40-byte info header, which starts at byte 14. Offset 3 falls inside
  // the 14-byte file header.
  cases.push_back({"pixel offset inside the headers", bmpBytes(4, 4, 24, {}, std::vector<uint8_t>(64), 20)});
  cases.push_back({"pixel offset before the file header ends", bmpBytes(4, 4, 24, {}, std::vector<uint8_t>(64), 3)});
  cases.push_back({"pixel offset past the end", bmpBytes(4, 4, 24, {}, std::vector<uint8_t>(64), 1 << 30)});
  auto truncated = ok;
  truncated.resize(truncated.size() - 1);
  cases.push_back({"truncated pixel data", truncated});
  // The palette has one 4-byte entry, but the third pixel uses index 1.
  cases.push_back({"index past a short palette", bmpBytes(4, 1, 8, {1, 2, 3, 0}, {0, 0, 1, 0})});
  // With no palette the pixel offset is 54, and index 0 has no entry to read.
  cases.push_back({"8-bit without palette", bmpBytes(4, 1, 8, {}, {0, 0, 0, 0})});
  return cases;
}

TEST_F(BmpDecoder, MalformedFilesFailCleanly) {
  for (const BadBmp& c : badBmps()) {
    SCOPED_TRACE(c.name);
    writeBytes(temp("bad.bmp"), c.bytes);
    RgbaImage image;
    EXPECT_FALSE(loadBmp(image, temp("bad.bmp").c_str(), -1));
    EXPECT_EQ(image.rgba, nullptr);
    EXPECT_EQ(image.width, 0);
  }
}

TEST_F(BmpDecoder, MissingFileFails) {
  RgbaImage image;
  EXPECT_FALSE(loadBmp(image, temp("does-not-exist.bmp").c_str(), -1));
}

TEST_F(PngDecoder, AlphaZeroIsTransparentAnyOtherAlphaOpaque) {
  // The alphas are 0, 1 and 255. Only 0 is expected to become transparent, and 1 is expected to
  // come through unchanged.
  writePng(temp("a.png"), 3, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 0, 4, 5, 6, 1, 7, 8, 9, 255});
  RgbaImage image;
  ASSERT_TRUE(loadPng(image, temp("a.png").c_str(), -1));
  EXPECT_EQ(pixel(image, 0, 0)[3], 0);
  EXPECT_EQ(pixel(image, 1, 0)[3], 1);
  EXPECT_EQ(pixel(image, 2, 0)[0], 7);
}

TEST_F(PngDecoder, RgbKeyAndGreyWithoutKey) {
  // These are the same two near-identical colours as in the BMP key test. Only the exact key loses
  // its alpha.
  writePng(temp("rgb.png"), 2, 1, PNG_COLOR_TYPE_RGB, 8, {255, 0, 128, 255, 0, 129});
  RgbaImage image;
  ASSERT_TRUE(loadPng(image, temp("rgb.png").c_str(), kSpriteKeyNumber));
  EXPECT_EQ(pixel(image, 0, 0)[3], 0);
  EXPECT_EQ(pixel(image, 1, 0)[3], 255);
  // Grey sheets keep black opaque even with key 0.
  writePng(temp("grey.png"), 2, 1, PNG_COLOR_TYPE_GRAY, 8, {0, 200});
  // Key 0 would match black, yet the grey picture's black pixel stays at alpha 255.
  ASSERT_TRUE(loadPng(image, temp("grey.png").c_str(), 0));
  EXPECT_EQ(pixel(image, 0, 0)[3], 255);
  EXPECT_EQ(pixel(image, 1, 0)[1], 200);
}

TEST_F(PngDecoder, SixteenBitPalettedAndLowDepthPicturesLoad) {
  RgbaImage image;
  // 16-bit samples are big-endian pairs and only the high byte survives, so 0x1234 gives 0x12 and
  // 0xABCD gives 0xAB.
  writePng(temp("16.png"), 1, 1, PNG_COLOR_TYPE_RGB, 16, {0x12, 0x34, 0xAB, 0xCD, 0xFF, 0xFF});
  ASSERT_TRUE(loadPng(image, temp("16.png").c_str(), -1));
  EXPECT_EQ(pixel(image, 0, 0)[0], 0x12);
  EXPECT_EQ(pixel(image, 0, 0)[1], 0xAB);
  // The single 2-bit byte 0b00011011 holds indices 0, 1, 2, 3 from left to right. tRNS makes entry
  // 1 transparent and leaves entry 0 opaque.
  writePng(temp("p2.png"), 4, 1, PNG_COLOR_TYPE_PALETTE, 2, {0b00011011},
           {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}, {255, 0});
  ASSERT_TRUE(loadPng(image, temp("p2.png").c_str(), -1));
  EXPECT_EQ(image.width, 4);
  EXPECT_EQ(pixel(image, 1, 0)[3], 0) << "tRNS becomes alpha";
  EXPECT_EQ(pixel(image, 3, 0)[0], 10);
  // One 1-bit byte: the first and last of the eight pixels are white (255) and the rest are black.
  writePng(temp("g1.png"), 8, 1, PNG_COLOR_TYPE_GRAY, 1, {0b10000001});
  ASSERT_TRUE(loadPng(image, temp("g1.png").c_str(), -1));
  EXPECT_EQ(pixel(image, 0, 0)[0], 255);
  EXPECT_EQ(pixel(image, 1, 0)[0], 0);
}

TEST_F(PngDecoder, GreyWithAlphaFailsWithoutAMessage) {
  writePng(temp("ga.png"), 1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {100, 255});
  RgbaImage image;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(loadPng(image, temp("ga.png").c_str(), -1));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(PngDecoder, DamagedFilesFailCleanly) {
  writePng(temp("ok.png"), 16, 16, PNG_COLOR_TYPE_RGB, 8, std::vector<uint8_t>(16 * 16 * 3, 77));
  const std::vector<uint8_t> good = readBytes(temp("ok.png"));
  // Cuts at 0 and 7 leave no full 8-byte signature. 20 stops inside IHDR (bytes 8 to 32) and 40
  // stops just after it. size − 13 drops the 12-byte IEND chunk plus one byte more.
  for (size_t cut : {size_t{0}, size_t{7}, size_t{20}, size_t{40}, good.size() - 13}) {
    SCOPED_TRACE(cut);
    writeBytes(temp("cut.png"), std::vector<uint8_t>(good.begin(), good.begin() + static_cast<ptrdiff_t>(cut)));
    RgbaImage image;
    EXPECT_FALSE(loadPng(image, temp("cut.png").c_str(), -1));
    EXPECT_EQ(image.rgba, nullptr);
  }
  std::vector<uint8_t> flipped = good;
  // Inverting the middle byte is expected to land in IDAT, so that chunk's CRC no longer matches.
  flipped[good.size() / 2] ^= 0xFF;
  writeBytes(temp("flip.png"), flipped);
  RgbaImage image;
  EXPECT_FALSE(loadPng(image, temp("flip.png").c_str(), -1)) << "a CRC error in IDAT";
}

TEST_F(PngDecoder, PicturesBeyondTheLimitsFail) {
  // An IHDR of 20000 x 1 is refused by the user limits before any row is read.
  writePng(temp("wide.png"), 20000, 1, PNG_COLOR_TYPE_GRAY, 8, std::vector<uint8_t>(20000, 1));
  RgbaImage image;
  EXPECT_FALSE(loadPng(image, temp("wide.png").c_str(), -1));
  // 16384 x 1025 is 16,793,600 pixels. At 1 bit per pixel a row is only 2048 bytes, which keeps
  // the file small.
  writePng(temp("many.png"), 16384, 1025, PNG_COLOR_TYPE_GRAY, 1, std::vector<uint8_t>(2048 * 1025, 0));
  EXPECT_FALSE(loadPng(image, temp("many.png").c_str(), -1)) << "more than kMaxPicturePixels";
}

}  // namespace
