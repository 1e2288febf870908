// Commands of the renderer: viewport, screen size, frame rate, display flag, backgrounds and the
// fade. Thin: they convert their arguments and call OpenGLRainbows through withRenderer; with no
// renderer (before start-up) they do nothing and report 0.
#pragma once

#include "runtime/Number.h"
#include "runtime/RuntimeString.h"

// Resets the 3D scene's per-frame flag, then sets the viewport (x, y, width, height truncated).
void cmdSetViewport(Number x, Number y, Number width, Number height);
// The configured screen size.
void cmdGetScreenSize(Number& width, Number& height);
// Frames per second: a period of 1000 / fps ms, or 2.0 ms for fps <= 0.
void cmdLimitFrameRate(Number fps);
// 1 if the renderer's display flag is set, else 0.
Number cmdGetDisplayFlag();
// Loads a picture as the background and draws it now; a missing file clears the background.
void cmdLoadBackground(const RuntimeString& name);
// Drops the background and clears the BackBuffer.
void cmdClearBackground();
// The current BackBuffer becomes the background.
void cmdGrabBackground();
// Fades the picture in from black over 1.5 s (presenting frames), then keeps it as the background.
// A name that does not resolve changes nothing.
void cmdFadeToImage(const RuntimeString& name);
