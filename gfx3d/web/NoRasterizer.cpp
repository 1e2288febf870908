// The browser build's rasterizer binding: there is none. The page has no offscreen software GL
// writing RGB565, so no context is ever created; the 3D layer's calls find prepareGlDrawing false
// and draw nothing, and the GL entry points (host/GlEntryPoints.cpp with an empty table) answer 0.
#include "gfx3d/GlTarget.h"

void setGlFrameBuffer(uint16_t*, int, int) {}
bool prepareGlDrawing() { return false; }
void finishGlDrawing() {}
void markBackBufferChanged() {}
void destroyGlContext() {}
void abandonGlContext() {}
bool glContextExists() { return false; }
const char* glExtensionString() { return ""; }
