// The seam between the 3D layer and the rasterizer's frame.
//
// The 3D layer draws through standard OpenGL 1.x calls, realised by the engine's own rasterizer
// (rasterizer/). It draws straight into the BackBuffer the display hands over, with a depth buffer
// this seam takes from upper memory on first 3D use (a 2D-only program never has one). There are
// no copies and nothing to hand over: 2D and 3D drawing share the BackBuffer's pixels, and a GL
// call returns with its pixels written.
#pragma once

#include <cstdint>

// Names the frame buffer GL draws into: width x height RGB565 pixels, row 0 at the top. The
// BackBuffer is handed over here when the display starts; null detaches.
void setGlFrameBuffer(uint16_t* pixels, int width, int height);

// Makes the rasterizer ready, taking its depth buffer on first use. False when it cannot draw (no
// BackBuffer yet, or no upper memory for the depth buffer); the caller then draws nothing.
bool prepareGlDrawing();

// Drops the rasterizer's textures and state and gives its depth buffer back (the end sequence,
// tests; the next drawing starts afresh).
void destroyGlContext();

// The same for an end sequence run by an exit handler: the state is forgotten without giving
// memory back (upper memory may already be closed). Afterwards glContextExists is false.
void abandonGlContext();

// True once the rasterizer has been made ready (GL names can exist only then).
bool glContextExists();

// The rasterizer's extension string: empty.
const char* glExtensionString();
