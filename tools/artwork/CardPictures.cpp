// The card sets: faces, backs, grid pointers and the twelve pictures of each set.
#include <cmath>

#include "tools/artwork/Artwork.h"

namespace {

// 22 on a 44-pixel card.
constexpr float kC = kCardSize / 2.0f;  // card centre

// Darkens by blending toward black: darker 0.45 keeps 55 percent of each channel, e.g. a channel
// of 229 becomes about 126.
Rgb shade(unsigned colour, float darker) { return mix(hex(colour), hex(0x000000), darker); }

// The picture in its colour with a darker rim and a soft highlight at the top left.
void glossy(Canvas& card, const Shape& shape, unsigned colour) {
  // Three passes in order. The whole shape goes in the dark shade, then the eroded inner part
  // covers all but a rim about a pixel wide, then a 35 percent white highlight clipped to the
  // inner part. Reordering would hide the rim or the gradient.
  card.fill(shape, shade(colour, 0.45f));
  // The inner part: points whose neighbours one pixel away are all inside.
  const Shape inner = [shape](float x, float y) {
    // A point survives only if points 1.1 px left, right, above and below are also inside, which
    // erodes the shape. Each test calls the shape five times.
    return shape(x - 1.1f, y) && shape(x + 1.1f, y) && shape(x, y - 1.1f) && shape(x, y + 1.1f);
  };
  // Runs from the colour lightened 25 percent toward white at y = 8 to the plain colour at y = 36,
  // clamped beyond.
  card.fill(inner, verticalGradient(mix(hex(colour), hex(0xFFFFFF), 0.25f), hex(colour), 8, 36));
  // The highlight is an ellipse tilted -30 degrees, sitting up and to the left of the card centre.
  card.fill(intersect(inner, ellipse(kC - 6, kC - 8, 11, 6, -30)), hex(0xFFFFFF), 0.35f);
}

// Shapes.
void redCircle(Canvas& c) { glossy(c, circle(kC, kC, 14), 0xE53935); }
void blueSquare(Canvas& c) { glossy(c, roundRect(9, 9, 35, 35, 3), 0x1E6FD9); }
void greenTriangle(Canvas& c) { glossy(c, polygon({{kC, 6}, {38, 36}, {6, 36}}), 0x2E9E44); }
// Centred one pixel low.
void goldStar(Canvas& c) { glossy(c, star(kC, kC + 1, 5, 17, 7), 0xF4B400); }
void pinkHeart(Canvas& c) { glossy(c, heart(kC, kC + 1, 32), 0xE84393); }
void purpleDiamond(Canvas& c) { glossy(c, polygon({{kC, 4}, {36, kC}, {kC, 40}, {8, kC}}), 0x8E44AD); }
void orangeCross(Canvas& c) { glossy(c, unite(roundRect(17, 6, 27, 38, 2), roundRect(6, 17, 38, 27, 2)), 0xF57C00); }
// A crescent: an offset circle cut out of a larger one.
void tealMoon(Canvas& c) { glossy(c, subtract(circle(kC - 2, kC, 15), circle(kC + 6, kC - 4, 12)), 0x00897B); }
// Vertices at 30 + 60k degrees, radius 16, so one vertex points straight down and one straight up.
void brownHexagon(Canvas& c) {
  std::vector<std::pair<float, float>> points;
  for (int k = 0; k < 6; ++k) {
    const float a = (30 + 60 * k) * 3.14159265f / 180;
    points.emplace_back(kC + 16 * std::cos(a), kC + 16 * std::sin(a));
  }
  glossy(c, polygon(points), 0x8D5524);
}
// A band 7 pixels wide, from radius 8 to 15.
void navyRing(Canvas& c) { glossy(c, ring(kC, kC, 8, 15), 0x283593); }
void limeArrow(Canvas& c) {
  glossy(c, polygon({{6, 17}, {22, 17}, {22, 8}, {38, kC}, {22, 36}, {22, 27}, {6, 27}}), 0x7CB342);
}
// A circle topped by a triangle whose base at y = 24 lies inside the circle, so the two join
// without a gap.
void cyanDrop(Canvas& c) {
  glossy(c, unite(circle(kC, 27, 11), polygon({{kC, 4}, {kC + 10.5f, 24}, {kC - 10.5f, 24}})), 0x00ACC1);
}

// Nature.
void sun(Canvas& c) {
  // Eight rays 45 degrees apart, from radius 11 to 18, painted before the disc of radius 10 so the
  // disc sits over their inner ends.
  for (int k = 0; k < 8; ++k) {
    const float a = k * 3.14159265f / 4;
    c.fill(segment(kC + 11 * std::cos(a), kC + 11 * std::sin(a), kC + 18 * std::cos(a), kC + 18 * std::sin(a), 3.5f),
           hex(0xF57F17));
  }
  glossy(c, circle(kC, kC, 10), 0xFFC107);
}
void moonAndStar(Canvas& c) {
  // The night panel is painted first as a background; the crescent and star go over it.
  c.fill(roundRect(4, 4, 40, 40, 4), verticalGradient(hex(0x0D1B4A), hex(0x283F8F), 4, 40));
  glossy(c, subtract(circle(kC - 2, kC + 1, 13), circle(kC + 5, kC - 3, 11)), 0xFFE082);
  c.fill(star(33, 11, 4, 4.5f, 1.5f), hex(0xFFFFFF));
}
void cloud(Canvas& c) {
  const Shape shape =
      unite(unite(circle(15, 25, 8), circle(24, 19, 10)), unite(circle(32, 26, 7), roundRect(9, 24, 38, 33, 4)));
  glossy(c, shape, 0x78909C);
  // Three slanted strokes spaced 8 px apart under the cloud.
  for (int k = 0; k < 3; ++k) c.fill(segment(14 + 8 * k, 36, 12 + 8 * k, 41, 2), hex(0x1E88E5));
}
void tree(Canvas& c) {
  // The trunk is painted first so the crown covers its top.
  c.fill(roundRect(19, 24, 25, 40, 1), hex(0x6D4C41));
  glossy(c, unite(circle(kC, 15, 10), unite(circle(14, 22, 8), circle(30, 22, 8))), 0x2E7D32);
}
void flower(Canvas& c) {
  c.fill(segment(kC, 24, kC, 41, 3), hex(0x388E3C));
  c.fill(ellipse(28, 35, 6, 3, -30), hex(0x43A047));
  // Five petals 72 degrees apart, starting at -90 degrees (up, since y grows downward), on radius
  // 8 around (22, 17). Each petal is glossed separately so each gets its own rim; the centre goes
  // on last.
  for (int k = 0; k < 5; ++k) {
    const float a = k * 2 * 3.14159265f / 5 - 3.14159265f / 2;
    glossy(c, circle(kC + 8 * std::cos(a), 17 + 8 * std::sin(a), 6), 0xEC407A);
  }
  glossy(c, circle(kC, 17, 4.5f), 0xFFD54F);
}
void leaf(Canvas& c) {
  glossy(c, ellipse(kC, kC, 17, 9, -45), 0x7CB342);
  // The midrib runs along the line y = 44 - x, from lower left to upper right.
  c.fill(segment(10, 34, 33, 11, 1.5f), hex(0x33691E));
  for (int k = 0; k < 3; ++k) {
    const float t = 15 + 5 * k;
    // A pair of veins at each of t = 15, 20, 25.
    c.fill(segment(t, 44 - t - 5, t + 5, 44 - t - 2, 1.2f), hex(0x33691E));
    c.fill(segment(t, 44 - t - 5, t + 2, 44 - t - 10, 1.2f), hex(0x33691E));
  }
}
void mushroom(Canvas& c) {
  // A darker stem, then a lighter one inset by a pixel, leaving an outline.
  c.fill(roundRect(17, 22, 27, 39, 3), hex(0x8D6E63));
  c.fill(roundRect(18, 22, 26, 38, 3), hex(0xEFE0C8));
  // Intersecting with the half-plane y <= 23 keeps only the top half of the ellipse, a dome.
  glossy(c, intersect(ellipse(kC, 23, 17, 15), [](float, float y) { return y <= 23; }), 0xD32F2F);
  // Spots given as (x, y, radius).
  for (auto [x, y, r] : {std::tuple{15.f, 16.f, 2.5f}, {kC, 12.f, 3.f}, {29.f, 17.f, 2.5f}, {kC + 1, 19.f, 1.8f}}) {
    c.fill(circle(x, y, r), hex(0xFFFFFF));
  }
}
void fish(Canvas& c) {
  // The tail is painted before the body, so the body covers the join.
  glossy(c, polygon({{29, kC}, {40, 13}, {40, 31}}), 0xF4511E);
  glossy(c, ellipse(19, kC, 14, 9), 0xFF7043);
  c.fill(circle(11, 19, 2.6f), hex(0xFFFFFF));
  c.fill(circle(11, 19, 1.4f), hex(0x212121));
  c.fill(segment(20, 15, 20, 29, 1.2f), hex(0xBF360C));
}
void snowflake(Canvas& c) {
  for (int k = 0; k < 3; ++k) {
    // Three strokes 60 degrees apart (90, 150, 210 degrees), each 32 px long through the centre.
    const float a = k * 3.14159265f / 3 + 3.14159265f / 2;
    const float dx = 16 * std::cos(a), dy = 16 * std::sin(a);
    c.fill(segment(kC - dx, kC - dy, kC + dx, kC + dy, 3), hex(0x1565C0));
    for (float side : {-1.0f, 1.0f}) {
      const float bx = kC + side * dx * 0.6f, by = kC + side * dy * 0.6f;
      for (float turn : {-0.7f, 0.7f}) {
        // At 60 percent along each half, two branches turn ±0.7 rad; adding pi on the negative
        // half makes those branches point outward too, giving 12 branches in all.
        const float b = a + (side < 0 ? 3.14159265f : 0) + turn;
        c.fill(segment(bx, by, bx + 6 * std::cos(b), by + 6 * std::sin(b), 2.2f), hex(0x42A5F5));
      }
    }
  }
  c.fill(circle(kC, kC, 3), hex(0x90CAF9));
}
void mountain(Canvas& c) {
  // Sky first, then the far peak, the near peak over it, the snowcap and the ground strip.
  c.fill(roundRect(4, 4, 40, 38, 3), verticalGradient(hex(0x81D4FA), hex(0xE1F5FE), 4, 38));
  glossy(c, polygon({{2, 38}, {17, 12}, {32, 38}}), 0x607D8B);
  glossy(c, polygon({{16, 38}, {29, 18}, {42, 38}}), 0x455A64);
  c.fill(polygon({{17, 12}, {22.2f, 21}, {19, 19}, {16, 22}, {13.5f, 18}}), hex(0xFFFFFF));
  c.fill(roundRect(4, 36, 40, 40, 1), hex(0x558B2F));
}
void apple(Canvas& c) {
  // Two overlapping circles give the apple its notched top.
  glossy(c, unite(circle(17, 26, 12), circle(27, 26, 12)), 0xC62828);
  c.fill(segment(kC, 15, kC + 2, 6, 2.5f), hex(0x5D4037));
  c.fill(ellipse(29, 10, 6, 3, -25), hex(0x43A047));
}
void cherries(Canvas& c) {
  // Stems are painted first so the fruit covers their ends.
  c.fill(segment(14, 28, 25, 7, 2), hex(0x558B2F));
  c.fill(segment(31, 30, 25, 7, 2), hex(0x558B2F));
  c.fill(ellipse(30, 8, 6, 2.5f, 15), hex(0x7CB342));
  glossy(c, circle(13, 31, 8), 0x880E4F);
  glossy(c, circle(31, 32, 8), 0xAD1457);
}

// Symbols.
void spade(Canvas& c) {
  // Mirrors the heart about y = kC - 2 by reflecting the test point's y, so its point faces up.
  const Shape upsideDownHeart = [](float x, float y) { return heart(kC, kC - 2, 30)(x, 2 * (kC - 2) - y); };
  glossy(c, unite(upsideDownHeart, polygon({{kC, 22}, {kC + 6, 39}, {kC - 6, 39}})), 0x263238);
}
void club(Canvas& c) {
  glossy(c,
         unite(unite(circle(kC, 13, 8), circle(13, 25, 8)),
               unite(circle(31, 25, 8), polygon({{kC, 20}, {kC + 6, 40}, {kC - 6, 40}}))),
         0x2E9E44);
}
// Narrower than the diamond in the shapes set.
void suitDiamond(Canvas& c) { glossy(c, polygon({{kC, 4}, {35, kC}, {kC, 40}, {9, kC}}), 0xFF5722); }
void suitHeart(Canvas& c) { glossy(c, heart(kC, kC + 1, 34), 0xC2185B); }
void note(Canvas& c) {
  const Shape shape = unite(unite(ellipse(16, 33, 7, 5, -20), segment(22, 33, 22, 7, 3)),
                            polygon({{21, 6}, {33, 13}, {33, 20}, {22, 14}}));
  glossy(c, shape, 0x6A1B9A);
}
void lightning(Canvas& c) {
  glossy(c, polygon({{26, 3}, {10, 25}, {20, 25}, {15, 41}, {34, 17}, {23, 17}, {30, 3}}), 0xFBC02D);
}
void house(Canvas& c) {
  glossy(c, roundRect(10, 21, 34, 39, 1), 0xFFB74D);
  glossy(c, polygon({{kC, 5}, {40, 23}, {4, 23}}), 0xB71C1C);
  c.fill(roundRect(19, 28, 25, 39, 1), hex(0x5D4037));
  c.fill(roundRect(28, 26, 32, 30, 0.5f), hex(0x4FC3F7));
}
void smiley(Canvas& c) {
  glossy(c, circle(kC, kC, 16), 0xFFCA28);
  c.fill(ellipse(16, 17, 2.2f, 3.2f), hex(0x3E2723));
  c.fill(ellipse(28, 17, 2.2f, 3.2f), hex(0x3E2723));
  // Only the part of the ring below y = 24 is kept: the smile.
  c.fill(intersect(ring(kC, 21, 9, 11.5f), [](float, float y) { return y > 24; }), hex(0x3E2723));
}
// Two thick strokes share the endpoint (17, 34); their round caps merge at the joint.
void check(Canvas& c) { glossy(c, unite(segment(8, 24, 17, 34, 7), segment(17, 34, 36, 10, 7)), 0x43A047); }
void question(Canvas& c) {
  // The glyph is scaled 4 wide and 5 high; the outline goes first so the gradient lettering covers
  // its middle.
  c.textOutline("?", 12, 5, 4, 5, hex(0x0D47A1), 1);
  c.text("?", 12, 5, 4, 5, verticalGradient(hex(0x64B5F6), hex(0x1976D2), 5, 40));
}
void crown(Canvas& c) {
  glossy(c, polygon({{6, 34}, {6, 13}, {15, 23}, {kC, 9}, {29, 23}, {38, 13}, {38, 34}}), 0xFFA000);
  // Jewels sit on the three tips; x == kC is exact because x is copied from kC, so the middle
  // jewel is placed at y = 9.
  for (float x : {6.f, kC, 38.f}) c.fill(circle(x, x == kC ? 9 : 13, 3), hex(0xE53935));
  c.fill(roundRect(6, 33, 38, 37, 1), hex(0xB26A00));
}
void boat(Canvas& c) {
  c.fill(polygon({{kC + 1, 5}, {36, 29}, {kC + 1, 29}}), hex(0x1565C0));
  c.fill(polygon({{kC - 1, 10}, {kC - 1, 29}, {9, 29}}), hex(0x42A5F5));
  glossy(c, polygon({{5, 31}, {39, 31}, {33, 39}, {11, 39}}), 0x6D4C41);
  // The mast is painted last, over the sails and hull.
  c.fill(segment(kC, 5, kC, 31, 1.5f), hex(0x3E2723));
}

}  // namespace

// A grey rounded rectangle, then a body inset by 1 px running from white at the top to the tint at
// the bottom.
Canvas cardFace(unsigned tint) {
  Canvas card(kCardSize, kCardSize);
  card.fill(roundRect(0, 0, kCardSize, kCardSize, 5), hex(0x9E9682));
  card.fill(roundRect(1, 1, kCardSize - 1, kCardSize - 1, 4), verticalGradient(hex(0xFFFFFF), hex(tint), 0, 44));
  return card;
}

// Layers in order: light border, base colour inset 3, diagonal lattice, thin frame, then the
// medallion.
Canvas cardBack(const CardSet& set) {
  Canvas card(kCardSize, kCardSize);
  const Rgb base = hex(set.backColour);
  const Rgb pattern = hex(set.backPattern);
  card.fill(roundRect(0, 0, kCardSize, kCardSize, 5), hex(0xF5F0E6));
  card.fill(roundRect(3, 3, kCardSize - 3, kCardSize - 3, 3), base);
  // A diamond lattice inside a thin frame, with a medallion in the middle.
  const Shape inside = roundRect(6, 6, kCardSize - 6, kCardSize - 6, 2);
  card.fill(intersect(inside,
                      [](float x, float y) {
                        const float u = std::fmod(x + y + 100, 8.0f), v = std::fmod(x - y + 100, 8.0f);
                        return u < 1.3f || v < 1.3f;
                      }),
            pattern);
  // The frame is the band between insets 5 and 6.
  card.fill(subtract(roundRect(5, 5, kCardSize - 5, kCardSize - 5, 2), inside), pattern);
  card.fill(circle(kC, kC, 8.5f), hex(0xF5F0E6));
  card.fill(circle(kC, kC, 7), base);
  card.fill(star(kC, kC, 4, 6, 2.2f), pattern);
  return card;
}

// Only the frame is painted; the middle keeps coverage 0 and so is written as the key colour.
Canvas gridPointer(const CardSet& set) {
  Canvas pointer(kCardSize, kCardSize);
  const Shape outer = roundRect(0, 0, kCardSize, kCardSize, 6);
  // The dark band is painted first and the coloured band (insets 1 to 4) over it, leaving a dark
  // edge on both sides.
  pointer.fill(subtract(outer, roundRect(5, 5, kCardSize - 5, kCardSize - 5, 2)), hex(0x101010));
  pointer.fill(
      subtract(roundRect(1, 1, kCardSize - 1, kCardSize - 1, 5), roundRect(4, 4, kCardSize - 4, kCardSize - 4, 2)),
      hex(set.pointerColour));
  // Corner marks reaching into the card make the pointer easy to find on a busy picture.
  for (auto [x, y] : {std::pair{5.f, 5.f}, {39.f, 5.f}, {5.f, 39.f}, {39.f, 39.f}}) {
    // A dark disc with a smaller coloured disc on it makes a dark-rimmed dot.
    pointer.fill(circle(x, y, 3.4f), hex(0x101010));
    pointer.fill(circle(x, y, 2.2f), hex(set.pointerColour));
  }
  return pointer;
}

// Built once on first call and returned by reference. The list order gives the numbering that main
// writes to the settings file. Each entry is name, back colour, back pattern, pointer colour, then
// twelve pictures.
const std::vector<CardSet>& cardSets() {
  static const std::vector<CardSet> sets = {
      {"Formen",
       0x1A3E8C,
       0x4F7BD9,
       0xFFD600,
       {redCircle, blueSquare, greenTriangle, goldStar, pinkHeart, purpleDiamond, orangeCross, tealMoon, brownHexagon,
        navyRing, limeArrow, cyanDrop}},
      {"Natur",
       0x1E5E2A,
       0x5FAE4E,
       0xFF6D00,
       {sun, moonAndStar, cloud, tree, flower, leaf, mushroom, fish, snowflake, mountain, apple, cherries}},
      {"Symbole",
       0x8E1B1B,
       0xD9534F,
       0x00E5FF,
       {spade, club, suitDiamond, suitHeart, note, lightning, house, smiley, check, question, crown, boat}},
  };
  return sets;
}
