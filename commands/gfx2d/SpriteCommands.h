// Commands of sprite slots and sprite drawing, and the blend command. Thin: they convert their
// arguments (slots truncated; positions through single precision) and call the sprite code. A slot
// number outside 0 ... 65535 is ignored: nothing is loaded or drawn and its size reads as 0 x 0.
#pragma once

#include "runtime/Number.h"
#include "runtime/RuntimeString.h"

// Loads a picture into a sprite slot (key RGB(255, 0, 128)); 1 if a picture was loaded, else 0.
Number cmdLoadSprite(Number slot, const RuntimeString& name);
// Grabs the rectangle (x, y, width, height) of the BackBuffer (viewport coordinates) into a slot.
void cmdGrabSprite(Number slot, Number x, Number y, Number width, Number height);
// The slot's width and height (0, 0 when empty).
void cmdGetSpriteSize(Number slot, Number& width, Number& height);
// Draws the slot with its top-left corner at (x, y).
void cmdDrawSprite(Number slot, Number x, Number y);
// Draws the slot stretched into the rectangle (x, y, width, height).
void cmdDrawSpriteStretched(Number slot, Number x, Number y, Number width, Number height);
// Draws the slot zoomed about its centre by (zoomX, zoomY); negative factors do not mirror.
void cmdDrawSpriteZoomed(Number slot, Number x, Number y, Number zoomX, Number zoomY);
// Draws the slot rotated by angle degrees about the centre of its rectangle at (x, y).
void cmdDrawSpriteRotated(Number slot, Number x, Number y, Number angle);
// Draws the slot rotated and zoomed about the centre of its rectangle at (x, y).
void cmdDrawSpriteRotoZoom(Number slot, Number x, Number y, Number angle, Number zoom);
// 1 if the two placed slots share an opaque pixel, else 0.
Number cmdSpritesCollide(Number slotA, Number xA, Number yA, Number slotB, Number xB, Number yB);
// Blend mode: 0 plain, -1 ... 0 mix with weight |a|, 0 ... 1 add with weight a (clamped beyond).
void cmdSetBlendMode(Number a);
