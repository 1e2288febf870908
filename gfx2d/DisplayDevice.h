// The display-device operations: the seam between the portable 2D layer and the platform.
//
// The console realises them with its Blitter (gfx2d/console/), the desktop in software followed by a
// presenter (gfx2d/host/). All of them write the BackBuffer; sources are given by physical address
// (toPhysical of upper memory), as the Blitter reads them. Each operation starts after the previous
// one has finished; that is the only ordering the 2D layer relies on.
#pragma once

#include <cstdint>

// Makes the BackBuffer and FrontBuffer available, sets the Screen size and full-screen clip, clears
// the BackBuffer and shows it once, hands the BackBuffer to the 3D rasterizer. False (after a line
// saying why) when the display cannot be used; the runtime then ends.
bool startDisplay(int32_t width, int32_t height);

// Waits for vertical blanking, copies the BackBuffer to the FrontBuffer; the blend mode becomes plain.
void showBackBuffer();

// Fills the whole BackBuffer with colour 0.
void clearBackBuffer();

// Copies a w x h rectangle of 16-bit pixels from (sx, sy) of the source (stride in bytes) to (dx, dy)
// of the BackBuffer. The caller has clipped the rectangle to the screen.
void blitCopy(uint32_t source, int32_t sx, int32_t sy, int32_t strideBytes, int32_t dx, int32_t dy, int32_t w,
              int32_t h);

// blitCopy that leaves destination pixels where the source pixel equals key.
void blitKeyedCopy(uint32_t source, int32_t sx, int32_t sy, int32_t strideBytes, int32_t dx, int32_t dy, int32_t w,
                   int32_t h, uint16_t key);

// Fills a rectangle of the BackBuffer (screen coordinates, already clipped) with an RGB565 colour.
void blitFill(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour);
