// The generated artwork: the properties the game relies on, and the BMP writer's layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gfx2d/Primitives.h"
#include "tools/artwork/Artwork.h"
#include "tools/artwork/PixelFont.h"

namespace {

constexpr unsigned kKey = 0xFF0080;

int channelDistance(unsigned a, unsigned b) {
  int d = 0;
  for (int shift : {0, 8, 16})
    d += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
  return d;
}

Canvas paintedCard(const CardSet& set, size_t n) {
  Canvas card = cardFace(0xF3E9D2);
  set.pictures[n](card);
  return card;
}

TEST(CardSets, EachSetHasTwelveDifferentPictures) {
  ASSERT_GE(cardSets().size(), 3u);
  for (const CardSet& set : cardSets()) {
    SCOPED_TRACE(set.name);
    ASSERT_EQ(set.pictures.size(), 12u);
    std::vector<Canvas> cards;
    for (size_t n = 0; n < 12; ++n) cards.push_back(paintedCard(set, n));
    for (size_t a = 0; a < 12; ++a) {
      for (size_t b = a + 1; b < 12; ++b) {
        // Clearly different: a good share of the card's pixels change visibly between the two.
        int differing = 0;
        for (int y = 0; y < kCardSize; ++y) {
          for (int x = 0; x < kCardSize; ++x) {
            differing += channelDistance(cards[a].pixel(x, y, true), cards[b].pixel(x, y, true)) > 96 ? 1 : 0;
          }
        }
        EXPECT_GT(differing, kCardSize * kCardSize / 8) << "pictures " << a + 1 << " and " << b + 1;
      }
    }
  }
}

TEST(CardSets, CardsHaveTransparentCornersAndTheFaceIsOpaque) {
  for (const CardSet& set : cardSets()) {
    SCOPED_TRACE(set.name);
    for (const Canvas& card : {paintedCard(set, 0), cardBack(set)}) {
      EXPECT_EQ(card.pixel(0, 0, true), kKey);
      EXPECT_EQ(card.pixel(kCardSize - 1, kCardSize - 1, true), kKey);
      for (int y = 6; y < kCardSize - 6; ++y) {
        for (int x = 6; x < kCardSize - 6; ++x) ASSERT_NE(card.pixel(x, y, true), kKey) << x << "," << y;
      }
    }
  }
}

TEST(CardSets, PointerFramesTheCardAndLeavesItVisible) {
  for (const CardSet& set : cardSets()) {
    SCOPED_TRACE(set.name);
    const Canvas pointer = gridPointer(set);
    const Canvas back = cardBack(set);
    const Canvas face = paintedCard(set, 0);
    // The middle is clear, so the card shows through.
    EXPECT_EQ(pointer.pixel(kCardSize / 2, kCardSize / 2, true), kKey);
    // Along the frame, the pointer stands out from both faces of the card.
    for (int x = 8; x < kCardSize - 8; ++x) {
      const unsigned p = pointer.pixel(x, 2, true);
      ASSERT_NE(p, kKey) << x;
      EXPECT_GT(channelDistance(p, back.pixel(x, 2, true)), 120) << "on the back at " << x;
      EXPECT_GT(channelDistance(p, face.pixel(x, 2, true)), 120) << "on the face at " << x;
    }
  }
}

TEST(FontSheets, EveryPrintableCharacterHasLitPixelsAndNoneIsPureBlack) {
  const struct {
    const char* name;
    Canvas sheet;
    int cellWidth;
    int cellHeight;
  } sheets[] = {{"game font", gameFont(), 12, 16}, {"small font", smallFont(), 8, 8}};
  for (const auto& s : sheets) {
    SCOPED_TRACE(s.name);
    ASSERT_EQ(s.sheet.width(), 16 * s.cellWidth);
    ASSERT_EQ(s.sheet.height(), 8 * s.cellHeight);
    for (int code = 33; code < 127; ++code) {
      int lit = 0;
      for (int y = 0; y < s.cellHeight; ++y) {
        for (int x = 0; x < s.cellWidth; ++x) {
          lit += s.sheet.pixel((code % 16) * s.cellWidth + x, (code / 16) * s.cellHeight + y, false) != 0 ? 1 : 0;
        }
      }
      EXPECT_GT(lit, 0) << "character " << code;
    }
  }
  // Glyph rows come from the alphabet: "I" is a bar with serifs, space is empty.
  EXPECT_EQ(glyphRow('I', 0), 0x0E);
  EXPECT_EQ(glyphRow('I', 3), 0x04);
  EXPECT_EQ(glyphRow(' ', 3), 0);
  EXPECT_EQ(glyphRow(200, 3), 0);
}

TEST(MenuPicture, IsAFullOpaqueScreen) {
  const Canvas menu = menuPicture();
  ASSERT_EQ(menu.width(), 320);
  ASSERT_EQ(menu.height(), 240);
  // The entry labels are painted at the pointer rows 72, 102 and 132, right of the pointer.
  for (int row : {72, 102, 132}) {
    int lit = 0;
    for (int y = row; y < row + 22; ++y) {
      for (int x = 54; x < 120; ++x) lit += channelDistance(menu.pixel(x, y, false), 0xFFFFFF) < 120 ? 1 : 0;
    }
    EXPECT_GT(lit, 40) << "row " << row;
  }
}

TEST(CanvasBmp, RowsArePaddedToFourBytesAndStoredBottomUp) {
  Canvas c(3, 2);
  c.fill(roundRect(0, 0, 1, 1, 0), hex(0x102030));  // the top-left pixel
  const std::string path = ::testing::TempDir() + "canvas-test.bmp";
  ASSERT_TRUE(c.writeBmp(path, true));
  std::ifstream file(path, std::ios::binary);
  const std::vector<unsigned char> d((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::remove(path.c_str());
  ASSERT_EQ(d.size(), 54u + 2 * 12);  // 3 pixels = 9 bytes, padded to 12
  EXPECT_EQ(d[0], 'B');
  EXPECT_EQ(d[28], 24);
  // Bottom row first: all key colour; then the top row starting with the painted pixel (B, G, R).
  EXPECT_EQ(d[54], 0x80);
  EXPECT_EQ(d[56], 0xFF);
  EXPECT_EQ(d[66], 0x30);
  EXPECT_EQ(d[67], 0x20);
  EXPECT_EQ(d[68], 0x10);
  EXPECT_FALSE(c.writeBmp("/nonexistent/dir/x.bmp", true));
  // The same headers as the engine's own BMP files of that size.
  const std::vector<uint8_t> engine = encodeBmpPixels(nullptr, 3, 2);
  EXPECT_TRUE(std::equal(engine.begin(), engine.begin() + 54, d.begin()));
}

}  // namespace
