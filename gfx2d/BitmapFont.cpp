// Font sheets, the built-in font and printing. See BitmapFont.h.
#include "gfx2d/BitmapFont.h"

#include "gfx2d/ImageLoader.h"
#include "gfx2d/SpriteDrawing.h"

// Font slot used by printing until changed; it starts at slot 0.
int32_t currentFont = 0;

namespace {

// Glyph shapes of the built-in font for codes 32 ... 127: bit 5 (r - 1) + (k - 1) is the pixel at
// column k (1 ... 5) and row r (1 ... 6) of the 8 x 8 cell.
constexpr uint32_t kGlyphShapes[96] = {
    0x00000000, 0x08021080, 0x00002940, 0x15F57D40, 0x08E619C4, 0x14222140, 0x0ED114E0, 0x00001080, 0x08210880,
    0x04421040, 0x09575480, 0x08471080, 0x04400000, 0x00070000, 0x08000000, 0x04222100, 0x00E5294E, 0x004210C4,
    0x00E1390E, 0x00E4390E, 0x0084394A, 0x00E4384E, 0x00E5384E, 0x0042210E, 0x00E5394E, 0x00E4394E, 0x00020080,
    0x00220080, 0x00820888, 0x000701C0, 0x00222082, 0x0040310E, 0x00E0B526, 0x00A5394E, 0x00E5194E, 0x00E5094E,
    0x00E52946, 0x00E1384E, 0x0021384E, 0x00E5284E, 0x00A5394A, 0x00E2108E, 0x00E5210C, 0x00A5194A, 0x00E10842,
    0x015AD6BF, 0x00A5294E, 0x00E5294E, 0x0021394E, 0x00F294A7, 0x00A5194E, 0x00E4384E, 0x0042108E, 0x00E5294A,
    0x0045294A, 0x01FAD6B5, 0x00A5114A, 0x0042394A, 0x00E1110E, 0x00610846, 0x01041041, 0x00621086, 0x00000144,
    0x00E00000, 0x00000082, 0x00E53000, 0x00E53842, 0x00E13800, 0x00E53908, 0x08273800, 0x00423888, 0x08873800,
    0x00A51842, 0x00421004, 0x04421004, 0x00A32842, 0x00421084, 0x015ABC00, 0x00A51800, 0x00E53800, 0x04E51800,
    0x10E53000, 0x00253800, 0x00E409C0, 0x00C23884, 0x00C52800, 0x00452800, 0x00EAD400, 0x00A22800, 0x1C872800,
    0x00E121C0, 0x00821888, 0x00421084, 0x00223082, 0x0002A800, 0x3F18C63F,
};

// The built-in sheet is 16 cells of 8 pixels across and 8 cells down, so cutSheet treats it as a
// wide sheet and cuts 128 glyphs of 8 x 8.
constexpr int32_t kBuiltInSheetWidth = 128;
constexpr int32_t kBuiltInSheetHeight = 64;
// Grey level of the outline pixels around each built-in glyph: dark, but not black.
constexpr uint8_t kOutlineLevel = 8;

// Whether the glyph has its pixel at cell column k, row r (outside 1...5 x 1...6: no).
bool glyphBit(uint32_t shape, int32_t k, int32_t r) {
  if (k < 1 || k > 5 || r < 1 || r > 6) return false;
  return (shape >> (5 * (r - 1) + (k - 1))) & 1u;
}

// Releases only the first glyphCount sprites (at most the 256 in the array) and clears the cell
// size, so a font being reloaded keeps no stale glyphs.
void releaseGlyphs(BitmapFont& font) {
  for (int32_t i = 0; i < font.glyphCount && i < 256; ++i) releaseSprite(font.glyphs[i]);
  font.glyphWidth = 0;
  font.glyphHeight = 0;
}

}  // namespace

void initFont(BitmapFont& font) {
  font.glyphWidth = 0;
  font.glyphHeight = 0;
  for (Sprite& glyph : font.glyphs) initSprite(glyph);
  // A fresh font counts 128 glyphs, so printText can index with a non-zero modulus even before a
  // sheet is cut.
  font.glyphCount = 128;
}

void releaseFont(BitmapFont& font) {
  for (Sprite& glyph : font.glyphs) releaseSprite(glyph);
}

// Glyph i is cut from column i % 16 and row i / 16. A 128 x 256 sheet (tall) gives 256 cells of 8
// x 16; a 256 x 128 sheet (wide or square) gives 128 cells of 16 x 16. Always returns true.
bool cutSheet(BitmapFont& font, const RgbaImage& image) {
  releaseGlyphs(font);
  int32_t cellHeight;
  if (image.width < image.height) {
    font.glyphCount = 256;
    cellHeight = static_cast<int16_t>(image.height / 16);
  } else {
    font.glyphCount = 128;
    cellHeight = static_cast<int16_t>(image.height / 8);
  }
  const int32_t cellWidth = static_cast<int16_t>(image.width / 16);
  for (int32_t i = 0; i < font.glyphCount; ++i) {
    const int32_t x1 = (i % 16) * cellWidth;
    const int32_t y1 = (i / 16) * cellHeight;
    convertImage(font.glyphs[i], image, x1, x1 + cellWidth - 1, y1, y1 + cellHeight - 1);
  }
  font.glyphWidth = static_cast<int16_t>(cellWidth);
  font.glyphHeight = static_cast<int16_t>(cellHeight);
  return true;
}

bool loadFont(BitmapFont& font, FILE* file, const char* path) {
  releaseGlyphs(font);
  RgbaImage image;
  if (!decodePicture(image, file, path, 0)) return false;
  return cutSheet(font, image);
}

bool loadFont(BitmapFont& font, const char* path) {
  releaseGlyphs(font);
  RgbaImage image;
  if (!loadPicture(image, path, 0)) return false;
  return cutSheet(font, image);
}

void buildDefaultFont(BitmapFont& font) {
  RgbaImage image;
  if (!image.allocate(kBuiltInSheetWidth, kBuiltInSheetHeight)) return;
  // Codes 0 ... 31 are never drawn, so their cells stay zero-filled with alpha 0. Example: 'A'
  // (65) lands at left 8 * 1 = 8, top 8 * 4 = 32.
  for (int32_t c = 32; c < 128; ++c) {
    const uint32_t shape = kGlyphShapes[c - 32];
    const int32_t left = 8 * (c % 16), top = 8 * (c / 16);
    for (int32_t r = 0; r < 8; ++r) {
      // Columns 0 ... 6 and rows 0 ... 7 cover the 5 x 6 shape plus a one-pixel border, where only
      // outline pixels can appear.
      for (int32_t k = 0; k < 7; ++k) {
        uint8_t level;
        if (glyphBit(shape, k, r))
          level = 255;
        else if (glyphBit(shape, k - 1, r) || glyphBit(shape, k + 1, r) || glyphBit(shape, k, r - 1) ||
                 glyphBit(shape, k, r + 1))
          level = kOutlineLevel;
        else
          continue;
        uint8_t* p = image.rgba + (static_cast<size_t>(top + r) * kBuiltInSheetWidth + left + k) * 4;
        p[0] = p[1] = p[2] = level;
        p[3] = 255;
      }
    }
  }
  cutSheet(font, image);
}

void printText(SpriteDrawing& drawing, const BitmapFont& font, const char* text, int32_t x, int32_t y) {
  // Returning here avoids a modulus by zero when a font has no glyphs.
  if (font.glyphCount <= 0) return;
  int64_t pen = x;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    // Past the last int32 position nothing more can be drawn.
    if (pen > INT32_MAX) break;
    // Bytes past the glyph count wrap: with 128 glyphs, byte 200 draws glyph 72. pen is 64-bit so
    // adding glyphWidth cannot overflow.
    drawing.blitSprite(font.glyphs[*p % font.glyphCount], static_cast<int32_t>(pen), y);
    pen += font.glyphWidth;
  }
}
