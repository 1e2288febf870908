// Sprite drawing into the BackBuffer: placement, stretching, rotation (with zoom) and the
// pixel-exact collision test.
//
// Coordinates are relative to the clip origin and everything is clipped to the clip rectangle.
// Plain and keyed unblended placement goes through the display device; blended placement,
// stretching and rotation are done here in fixed-point arithmetic. Owns no state: the blend mode
// lives in the Screen.
#pragma once

#include <cstdint>

#include "gfx2d/Sprite.h"

// Draws the sprite with its top-left corner at (x, y).
void blitSprite(const Sprite& sprite, int32_t x, int32_t y);
// Draws the whole sprite into [min(x1,x2), max(x1,x2)) x [min(y1,y2), max(y1,y2)); never mirrors.
void stretchSprite(const Sprite& sprite, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Rotates source by angle degrees into a new square sprite of side max(w, h) * 142 / 100.
void rotateSprite(const Sprite& source, float angle, Sprite& destination);
// Draws the sprite rotated (and zoomed) about the centre of its rectangle placed at (x, y).
void drawRotated(const Sprite& sprite, float x, float y, float angle, float zoom);
// 1 when the two placed sprites share a screen position where both are opaque, else 0.
int32_t spritesCollide(const Sprite& a, int32_t xA, int32_t yA, const Sprite& b, int32_t xB, int32_t yB);

// The fast sine of the rotation: a parabola with one correction step, in 16.16 fixed point, of an
// angle in radians within -pi ... pi (close enough beyond that for the rotation's use).
int32_t fastSine(float radians);
