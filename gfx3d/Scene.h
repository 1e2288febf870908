// Scene set-up and auxiliary drawing of the 3D state: projection and defaults, camera, culling,
// fog, lights, textures from sprite slots, lines, points, axes, camera-facing sprites, and the
// projection of points between world and display.
//
// Every operation first makes the rasterizer ready (prepareGlDrawing) and does nothing when it
// cannot be had. Model drawing is ObjectDrawing.
#pragma once

#include <cstdint>
#include <vector>

class Rainbows3D;

// Clears depth, sets projection (perspective for fov > 0, parallel otherwise), the viewport and
// the default rendering state; culling and the effect light off, transform stack back to level 0.
void beginScene(Rainbows3D& state, float nearPlane, float farPlane, float fov);
void clearDepth(Rainbows3D& state);
// Look-at camera from eye to target with the state's up vector; back to transform level 0.
void setCamera(Rainbows3D& state, const float eye[3], const float target[3]);
// Culling mode 0 (off), 1 (front faces clockwise) or -1 (front faces counter-clockwise).
void applyCulling(int32_t mode);
void setCulling(Rainbows3D& state, int32_t mode);
// Fog: colour 0xFFFFFFFF switches it off; exponential with density a, or linear from a to b (both
// 0: the scene's near and far planes).
void setFog(Rainbows3D& state, uint32_t colour, bool exponential, float a, float b);
// Light index >= 0 is GL light index mod 8 (cutoff 0 switches it off; 180 directional; above 90
// point; else spot); a negative index sets the effect light.
void setLight(Rainbows3D& state, int32_t index, uint32_t colour, const float position[3], const float direction[3],
              float cutoff);

// Makes sprite a (or entry a of list) the current texture and b the second of the pair; a < 0
// switches texturing off. A sprite gets its texture on first use.
void bindTextures(Rainbows3D& state, int32_t a, int32_t b, const std::vector<uint32_t>* list);
// The texture of sprite slot n (created from its pixels when it has none yet); 0 without pixels.
uint32_t spriteTexture(int32_t n);

// A 256 x 256 nearest-neighbour texture of the pixels; its name (0 without pixels or rasterizer).
uint32_t textureFromPixels(const uint16_t* pixels, int32_t width, int32_t height);
// A texture of a picture file (BMP, then PNG, key colour 0x8000FF); 0 when it cannot be loaded.
uint32_t textureFromPictureFile(const char* path);

void drawLine3D(Rainbows3D& state, const float from[3], const float to[3], float width, uint32_t colour);
void drawPoint3D(Rainbows3D& state, const float at[3], float size, uint32_t colour);
void drawAxes(Rainbows3D& state, float x, float y, float z);
// A quad facing the camera, textured with sprite n, bottom edge centred on (x, y, z).
void drawSprite3D(Rainbows3D& state, int32_t sprite, float x, float y, float z, float scale);

// World point to display x, y (from the top) and depth; false (nothing written) when w is 0.
bool project3D(const float in[3], double out[3]);
// Screen x, y (from the top) and depth to a world point; false when the matrices do not invert.
bool unproject3D(const double in[3], double out[3]);

// Reads the rasterizer's extension string into the state's multitexture / fragment-program flags.
void probeExtensions(Rainbows3D& state);

// tan(x) as the projection set-up evaluates it: x * p(x^2), accurate up to pi / 4.
float projectionTan(float x);
