// Commands of sprite slots and sprite drawing, and the blend command. Thin: they convert their
// arguments (slots truncated; positions through single precision) and call the sprite code. A slot
// number outside 0 ... 65535 is ignored: nothing is loaded or drawn and its size reads as 0 x 0.
#pragma once

#include "runtime/Number.h"
#include "runtime/RuntimeString.h"

// Loads a picture into a sprite slot (key RGB(255, 0, 128)); 1 if a picture was loaded, else 0.
// On failure: 0; the slot is left empty.
Number cmdLoadSprite(Number slot, const RuntimeString& name);
// Grabs the rectangle (x, y, width, height) of the BackBuffer (viewport coordinates) into a slot.
// On failure: the slot is left empty for a rectangle without pixels.
void cmdGrabSprite(Number slot, Number x, Number y, Number width, Number height);
// The slot's width and height (0, 0 when empty).
// On failure: 0, 0 for an empty slot.
void cmdGetSpriteSize(Number slot, Number& width, Number& height);
// Draws the slot with its top-left corner at (x, y).
// On failure: nothing is drawn for an empty slot or outside the viewport.
void cmdDrawSprite(Number slot, Number x, Number y);
// Draws the slot stretched into the rectangle (x, y, width, height).
// On failure: nothing is drawn for an empty slot, an empty rectangle or outside the viewport.
void cmdDrawSpriteStretched(Number slot, Number x, Number y, Number width, Number height);
// Draws the slot zoomed about its centre by (zoomX, zoomY); negative factors do not mirror.
// On failure: nothing is drawn for an empty slot, a zoom of 0 or outside the viewport.
void cmdDrawSpriteZoomed(Number slot, Number x, Number y, Number zoomX, Number zoomY);
// Draws the slot rotated by angle degrees about the centre of its rectangle at (x, y).
// On failure: nothing is drawn for an empty slot or outside the viewport.
void cmdDrawSpriteRotated(Number slot, Number x, Number y, Number angle);
// Draws the slot rotated and zoomed about the centre of its rectangle at (x, y).
// On failure: nothing is drawn for an empty slot, a zoom of 0 or outside the viewport.
void cmdDrawSpriteRotoZoom(Number slot, Number x, Number y, Number angle, Number zoom);
// 1 if the two placed slots share an opaque pixel, else 0.
// On failure: 0 when either slot is empty.
Number cmdSpritesCollide(Number slotA, Number xA, Number yA, Number slotB, Number xB, Number yB);
// Blend mode: 0 plain, -1 ... 0 mix with weight |a|, 0 ... 1 add with weight a (clamped beyond).
// On failure: does not fail; values beyond -1 ... 1 are clamped.
void cmdSetBlendMode(Number a);
