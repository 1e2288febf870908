// The display-device operations: the seam between the portable 2D layer and the platform.
//
// The console realises them with its Blitter (gfx2d/console/), the desktop in software followed by a
// presenter (gfx2d/host/). Every operation is given the Screen it works on and writes its BackBuffer;
// sources are given by physical address (toPhysical of upper memory), as the Blitter reads them. Each
// operation starts after the previous one has finished; that is the only ordering the 2D layer
// relies on.
//
// Rectangles given to the copies and fills are clipped by the caller and lie on the target's display area;
// the operations assert that and do not clip again. Without pixels (before the display has started)
// they draw nothing.
#pragma once

#include <cstdint>

struct Screen;

// Points target at the BackBuffer and FrontBuffer, sets its size and a clip of the whole display, clears the
// BackBuffer and shows it once, hands the BackBuffer to the 3D rasterizer. False (after a line saying
// why) when the display cannot be used; the runtime then ends.
bool startDisplay(Screen& target, int32_t width, int32_t height);

// Waits for vertical blanking, copies the BackBuffer to the FrontBuffer; the blend mode becomes plain.
void showBackBuffer(Screen& target);

// Fills the whole BackBuffer with colour 0.
void clearBackBuffer(Screen& target);

// Copies a w x h rectangle of 16-bit pixels from (sx, sy) of the source (stride in bytes) to (dx, dy)
// of the BackBuffer.
void blitCopy(Screen& target, uint32_t source, int32_t sx, int32_t sy, int32_t strideBytes, int32_t dx, int32_t dy,
              int32_t w, int32_t h);

// blitCopy that leaves destination pixels where the source pixel equals key.
void blitKeyedCopy(Screen& target, uint32_t source, int32_t sx, int32_t sy, int32_t strideBytes, int32_t dx, int32_t dy,
                   int32_t w, int32_t h, uint16_t key);

// blitKeyedCopy through the target's blend mode (mix or add by its blend value, not 0). Done by the
// processor on every platform.
void blitBlendedCopy(Screen& target, uint32_t source, int32_t sx, int32_t sy, int32_t strideBytes, int32_t dx,
                     int32_t dy, int32_t w, int32_t h, uint16_t key);

// Fills a rectangle of the BackBuffer (display coordinates) with an RGB565 colour.
void blitFill(Screen& target, int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour);
