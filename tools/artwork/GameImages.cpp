// The fixed images: panel labels, badge, menu pointer, digits, the menu picture and the fonts.
#include <cmath>

#include "tools/artwork/Artwork.h"
#include "tools/artwork/PixelFont.h"

namespace {

constexpr unsigned kOutline = 0x181428;  // dark, but never the black that font sheets treat as clear

// A small fanned pair of cards, one showing its back and one a heart: the game's emblem.
void cardPair(Canvas& c, float x, float y, float size, float tilt) {
  const float w = size * 0.7f, h = size;
  const Shape back = rotate(roundRect(x, y, x + w, y + h, size * 0.1f), x + w / 2, y + h, -tilt);
  c.fill(back, hex(0xF5F0E6));
  c.fill(rotate(roundRect(x + 2, y + 2, x + w - 2, y + h - 2, size * 0.06f), x + w / 2, y + h, -tilt), hex(0x1A3E8C));
  const float fx = x + w * 0.55f;
  const Shape face = rotate(roundRect(fx, y, fx + w, y + h, size * 0.1f), fx + w / 2, y + h, tilt);
  c.fill(face, hex(0x9E9682));
  c.fill(rotate(roundRect(fx + 1, y + 1, fx + w - 1, y + h - 1, size * 0.08f), fx + w / 2, y + h, tilt),
         verticalGradient(hex(0xFFFFFF), hex(0xF3E9D2), y, y + h));
  c.fill(rotate(heart(fx + w / 2, y + h / 2, w * 0.6f), fx + w / 2, y + h, tilt), hex(0xE84393));
}

}  // namespace

Canvas panelLabel(const std::string& word, unsigned colour) {
  Canvas label(72, 72);
  const int x = (72 - Canvas::textWidth(word, 2)) / 2;
  label.textOutline(word, x, 4, 2, 2, hex(kOutline), 1);
  label.text(word, x, 4, 2, 2, verticalGradient(mix(hex(colour), hex(0xFFFFFF), 0.5f), hex(colour), 4, 18));
  label.fill(roundRect(x, 20, 72 - x, 21.5f, 0.5f), hex(colour), 0.8f);
  return label;
}

Canvas badge() {
  Canvas c(72, 72);
  c.fill(roundRect(2, 4, 70, 70, 8), verticalGradient(hex(0x23304F), hex(0x121A2E), 4, 70));
  c.fill(subtract(roundRect(2, 4, 70, 70, 8), roundRect(4, 6, 68, 68, 6)), hex(0xC9A227));
  cardPair(c, 14, 11, 30, 12);
  c.spacing = 1;
  const std::string name = "PAIRLY";
  c.textOutline(name, (72 - Canvas::textWidth(name, 1)) / 2, 48, 1, 1, hex(kOutline));
  c.text(name, (72 - Canvas::textWidth(name, 1)) / 2, 48, 1, 1, solid(hex(0xFFD54F)));
  const std::string year = "2026";
  c.text(year, (72 - Canvas::textWidth(year, 1)) / 2, 58, 1, 1, solid(hex(0x9FB3D9)));
  return c;
}

Canvas menuPointer() {
  Canvas c(22, 22);
  const Shape arrow = polygon({{2, 6}, {11, 6}, {11, 1}, {21, 11}, {11, 21}, {11, 16}, {2, 16}});
  c.fill(arrow, hex(0x3A2A00));
  const Shape inner = [arrow](float x, float y) {
    return arrow(x - 1.2f, y) && arrow(x + 1.2f, y) && arrow(x, y - 1.2f) && arrow(x, y + 1.2f);
  };
  c.fill(inner, verticalGradient(hex(0xFFF59D), hex(0xFFB300), 2, 20));
  return c;
}

Canvas digit(int value) {
  Canvas c(22, 22);
  const std::string text(1, static_cast<char>('0' + value));
  c.textOutline(text, 5, 4, 2, 2, hex(kOutline), 1);
  c.text(text, 5, 4, 2, 2, verticalGradient(hex(0xFFFFFF), hex(0x9AD7FF), 4, 18));
  return c;
}

Canvas menuPicture() {
  Canvas c(320, 240);
  c.fill([](float, float) { return true; }, verticalGradient(hex(0x16284F), hex(0x3B1F5C), 0, 240));
  // A faint scatter of cards in the background.
  for (int k = 0; k < 9; ++k) {
    const float x = 20 + std::fmod(k * 97.0f, 280.0f), y = 40 + std::fmod(k * 61.0f, 180.0f);
    c.fill(rotate(roundRect(x, y, x + 26, y + 36, 4), x + 13, y + 18, k * 23.0f - 60), hex(0xFFFFFF), 0.05f);
  }
  // The title band (the program prints its name and version on it).
  c.fill(roundRect(6, 6, 314, 34, 6), hex(0x0B1530), 0.75f);
  c.fill(subtract(roundRect(6, 6, 314, 34, 6), roundRect(7, 7, 313, 33, 5)), hex(0xC9A227), 0.9f);
  // The three entries at the pointer rows 72, 102 and 132.
  const char* entries[] = {"PLAY", "CARD SET", "QUIT"};
  for (int n = 0; n < 3; ++n) {
    const float y = 72 + 30 * n;
    c.fill(roundRect(46, y - 2, n == 1 ? 314 : 160, y + 24, 5), hex(0x0B1530), 0.55f);
    c.textOutline(entries[n], 54, y + 4, 2, 2, hex(kOutline), 1);
    c.text(entries[n], 54, y + 4, 2, 2, verticalGradient(hex(0xFFFFFF), hex(0xFFD54F), y + 4, y + 18));
  }
  // The card-set chooser: the program prints the set's name between the two arrows.
  c.fill(roundRect(168, 100, 306, 124, 4), hex(0x000000), 0.45f);
  c.text("<", 160, 106, 1, 2, solid(hex(0xFFD54F)));
  c.text(">", 307, 106, 1, 2, solid(hex(0xFFD54F)));
  // The last game's attempts, whose three digits the program draws at x = 205 ... 257, y = 195.
  c.fill(roundRect(46, 190, 266, 222, 6), hex(0x0B1530), 0.6f);
  c.textOutline("LAST GAME", 56, 199, 2, 2, hex(kOutline), 1);
  c.text("LAST GAME", 56, 199, 2, 2, solid(hex(0x9FB3D9)));
  // The emblem at the right.
  cardPair(c, 236, 140, 40, 14);
  return c;
}

namespace {

// A font sheet of 16 x 8 cells holding characters 0 ... 127.
Canvas fontSheet(int cellWidth, int cellHeight, int scale, int glyphX, int glyphY, bool outline, Rgb top, Rgb bottom) {
  Canvas sheet(16 * cellWidth, 8 * cellHeight);
  for (int code = 32; code < 127; ++code) {
    const float x = (code % 16) * cellWidth + glyphX, y = (code / 16) * cellHeight + glyphY;
    const std::string text(1, static_cast<char>(code));
    if (outline) {
      sheet.textOutline(text, x, y, scale, scale, hex(kOutline), 1);
    } else {
      sheet.textShadow(text, x, y, scale, scale, hex(0x303040), 1, 1);
    }
    sheet.text(text, x, y, scale, scale, verticalGradient(top, bottom, y, y + kGlyphRows * scale));
  }
  return sheet;
}

}  // namespace

Canvas gameFont() { return fontSheet(12, 16, 2, 1, 1, true, hex(0xFFFFFF), hex(0xFFE9A8)); }

Canvas smallFont() { return fontSheet(8, 8, 1, 1, 0, false, hex(0xFFFFFF), hex(0xDDE6F5)); }
