// Sprite drawing into a Screen: placement, stretching, rotation (with zoom) and the pixel-exact
// collision test.
//
// Coordinates are relative to the target's clip origin and everything is clipped to its clip
// rectangle, once per draw. Placement goes through the display device, one operation per kind of
// sprite (plain copy, keyed copy, blended copy); stretching and rotation are done here in fixed-point
// arithmetic. A SpriteDrawing draws into the one target it is made with and owns the scratch rows
// its stretches and rotations reuse from call to call; the blend mode lives in the target.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx2d/Sprite.h"

struct Screen;

class SpriteDrawing {
 public:
  explicit SpriteDrawing(Screen& target) : target(target) {}
  SpriteDrawing(const SpriteDrawing&) = delete;
  SpriteDrawing& operator=(const SpriteDrawing&) = delete;

  // Draws the sprite with its top-left corner at (x, y).
  void blitSprite(const Sprite& sprite, int32_t x, int32_t y);
  // Draws the whole sprite into [min(x1,x2), max(x1,x2)) x [min(y1,y2), max(y1,y2)); never mirrors.
  void stretchSprite(const Sprite& sprite, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // Rotates source by angle degrees into a new square sprite of side max(w, h) * 142 / 100.
  void rotateSprite(const Sprite& source, float angle, Sprite& destination);
  // Draws the sprite rotated (and zoomed) about the centre of its rectangle placed at (x, y).
  void drawRotated(const Sprite& sprite, float x, float y, float angle, float zoom);

  // A run of destination columns whose source columns follow one another.
  struct Segment {
    int32_t destination;
    int32_t source;
    int32_t length;
  };

 private:
  Screen& target;
  // The column table of the last stretch and its runs: a game stretches many sprites of one size to
  // one size per frame, so the table is kept while these four values stay the same.
  std::vector<int32_t> columnTable;
  std::vector<Segment> segments;
  int64_t tableWidth = -1, tableStep = -1, tableStart = -1, tableCount = -1;
  std::vector<uint16_t> rowScratch;  // one gathered source row of a stretch
  std::vector<int32_t> rotationCos;  // per destination column of a rotation
  std::vector<int32_t> rotationSin;
};

// 1 when the two placed sprites share a display position where both are opaque, else 0.
int32_t spritesCollide(const Sprite& a, int32_t xA, int32_t yA, const Sprite& b, int32_t xB, int32_t yB);

// The fast sine of the rotation: a parabola with one correction step, in 16.16 fixed point, of an
// angle in radians within -pi ... pi (close enough beyond that for the rotation's use).
int32_t fastSine(float radians);
