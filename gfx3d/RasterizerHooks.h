// Connects the 2D layer's rasterizer hooks to the 3D layer: the BackBuffer hand-over in both
// directions, texture deletion, the blend colour, the extension probe and the per-frame flag.
#pragma once

class Rainbows3D;

// Installs the hooks, acting on scene from now on, and attaches the BackBuffer if the display has
// already started. Idempotent.
void connectRasterizerHooks(Rainbows3D& scene);
// The hooks stop acting on scene (when it is the connected one); they stay installed and then do
// nothing. The scene's destructor calls this.
void disconnectRasterizerHooks(const Rainbows3D& scene);
