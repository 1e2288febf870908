// Connects the 2D layer's rasterizer hooks to the 3D layer: the BackBuffer hand-over in both
// directions, texture deletion, the blend colour, the extension probe and the per-frame flag.
#pragma once

// Installs the hooks and attaches the BackBuffer if the display has already started. Idempotent.
void connectRasterizerHooks();
