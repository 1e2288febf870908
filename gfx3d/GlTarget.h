// The seam between the 3D layer and the rasterizer's frame buffer.
//
// The 3D layer draws through standard OpenGL 1.x calls. Before its first GL call of a drawing
// run it asks for the rasterizer to be ready (the context is created on first use, so a 2D-only
// program never pays for it) and for the BackBuffer's current pixels to be in the rasterizer's
// colour buffer. The 2D layer asks for GL's drawing to be landed in the BackBuffer before it draws
// or presents. Each platform realises these (host: OSMesa, gfx3d/host/).
#pragma once

#include <cstdint>

// Names the frame buffer GL draws into: width x height RGB565 pixels, row 0 at the top. The
// BackBuffer is handed over here when the display starts; null detaches.
void setGlFrameBuffer(uint16_t* pixels, int width, int height);

// Makes the rasterizer context current, creating it on first use, and brings in the BackBuffer
// when 2D drawing happened since GL last saw it. False when no context can be had (no BackBuffer
// yet or the rasterizer failed); the caller then draws nothing.
bool prepareGlDrawing();

// Lands pending GL drawing in the BackBuffer; nothing when GL has not drawn since the last call.
void finishGlDrawing();

// Records that the BackBuffer was changed outside GL, so GL's copy is stale.
void markBackBufferChanged();

// Finishes pending GL drawing and drops the context (the end sequence, tests; the next drawing
// creates a fresh one). Call while the process still runs normally, not from an exit handler.
void destroyGlContext();

// Forgets the context without a GL call, for an end sequence run by an exit handler: by then the
// rasterizer's own exit handlers may have stopped its threads, and GL calls would hang or crash.
// Afterwards no hook touches GL (glContextExists is false).
void abandonGlContext();

// True once the context exists (GL names can exist only then).
bool glContextExists();

// The rasterizer's extension string ("" without a context).
const char* glExtensionString();
