// The rasterizer's context: the state the entry points set, shared by the files that implement
// them (Context.cpp, Matrices.cpp, Lighting.cpp, Textures.cpp, StateQueries.cpp and the vertex
// pipeline, VertexPipeline.cpp), and the arithmetic with a fixed evaluation order they share.
// Internal to the rasterizer library.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "rasterizer/Context.h"
#include "rasterizer/Rasterizer.h"

namespace raster {

// ---- Arithmetic with a fixed evaluation order -------------------------------------------------

// Sine and cosine of an angle in degrees, as a polynomial in double precision: the same bits on
// every target (the C library's versions differ between targets).
void sinCosDegrees(float degrees, float& s, float& c);

// r = a * b, column-major.
inline void multiply(const float* a, const float* b, float* r) {
  for (int column = 0; column < 4; ++column)
    for (int row = 0; row < 4; ++row) {
      float sum = a[row] * b[column * 4];
      sum = sum + a[4 + row] * b[column * 4 + 1];
      sum = sum + a[8 + row] * b[column * 4 + 2];
      sum = sum + a[12 + row] * b[column * 4 + 3];
      r[column * 4 + row] = sum;
    }
}

// out = m * v, column-major.
inline void transformPoint(const float* m, const float* v, float* out) {
  for (int row = 0; row < 4; ++row) {
    float sum = m[row] * v[0];
    sum = sum + m[4 + row] * v[1];
    sum = sum + m[8 + row] * v[2];
    sum = sum + m[12 + row] * v[3];
    out[row] = sum;
  }
}

// The dot product of two 3-vectors, summed in order.
inline float dot3(const float* a, const float* b) {
  float sum = a[0] * b[0];
  sum = sum + a[1] * b[1];
  return sum + a[2] * b[2];
}

// v clamped to 0 ... 1 (NaN stays NaN).
inline float clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// ---- State ---------------------------------------------------------------------------------------

// A processed vertex with its clip outcode and, when known at processing time, its window
// position (the viewport cannot change within one glDrawArrays, so that path computes it once per
// vertex; immediate mode computes it when the vertex is used).
struct Processed {
  Vertex v;
  int32_t code;
  bool hasWindow;
  WindowVertex window;
};

struct Capabilities {
  bool depthTest = false, cullFace = false, alphaTest = false, lighting = false, colourMaterial = false;
  bool texture2D = false, fog = false, normalize = false, dither = true, blend = false;
  bool lights[kLightCount] = {};
  // Every other capability the layer switches: remembered for glIsEnabled, no effect.
  std::unordered_set<GLenum> others;
};

struct Context {
  // Frame.
  uint16_t* colour = nullptr;
  uint16_t* depth = nullptr;
  int32_t width = 0, height = 0;
  int32_t viewport[4] = {0, 0, 0, 0};

  // Matrices.
  GLenum matrixMode = GL_MODELVIEW;
  Matrix modelview[kStackDepth], projection[kStackDepth], textureMatrix;
  int32_t modelviewDepth = 0, projectionDepth = 0;

  // Current values.
  float currentColour[4] = {1, 1, 1, 1};
  float currentNormal[3] = {0, 0, 1};
  float currentTex[2] = {0, 0};

  Capabilities enabled;
  GLenum depthFunc = GL_LESS, alphaFunc = GL_ALWAYS, frontFace = GL_CCW, cullFace = GL_BACK, shadeModel = GL_SMOOTH;
  float alphaRef = 0;
  float clearColourValue[4] = {0, 0, 0, 0};
  float pointSize = 1, lineWidth = 1;
  GLenum colourMaterialFace = GL_FRONT_AND_BACK, colourMaterialMode = GL_AMBIENT_AND_DIFFUSE;
  Light lights[kLightCount];
  Material material;
  float sceneAmbient[4] = {0.2f, 0.2f, 0.2f, 1};

  // Fog, kept for queries.
  GLint fogMode = GL_EXP;
  float fogDensity = 1, fogStart = 0, fogEnd = 1;
  float fogColour[4] = {0, 0, 0, 0};

  // Textures.
  std::unordered_map<GLuint, Texture> textures;
  std::unordered_set<GLuint> reservedNames;
  GLuint nextName = 1;
  GLuint boundTexture = 0;
  Texture defaultTexture;

  // Arrays.
  ClientArray vertexArray, normalArray, colourArray, texArray;

  // Primitive being assembled.
  bool inBegin = false;
  GLenum primitive = GL_TRIANGLES;
  Processed held[3];
  int32_t heldCount = 0;
  int64_t vertexIndex = 0;  // vertices seen in this primitive
  bool used = false;
};

// Where texture images are allocated (setRasterizerMemory).
extern RasterizerMemory memory;

// GL's initial light colours: light 0 white, the others black.
void initialiseLights(Context& c);

// The process's context, made on first use and kept to the end (never destroyed, so a call from
// an exit handler still finds it).
Context& context();

// The top of the stack the matrix mode selects (the texture matrix has no stack).
Matrix& currentMatrix(Context& c);

// The current matrix times m.
void multiplyCurrent(Context& c, const float* m);

// The bound texture (name 0 is the default texture); null for a name without a texture.
Texture* boundTextureObject(Context& c);

// Gives a texture's image back to the storage it came from; the texture is left without one.
void releaseTexels(Texture& t);

// The flag of a capability the rasterizer acts on; null for the others.
bool* capabilityFlag(Context& c, GLenum cap);

// The current colour into the material, as colour material does when enabled.
void trackColour(const Context& c, Material& m, const float* colour);

// Sets the current colour, and the material with it while colour material is on.
void setCurrentColour(Context& c, float r, float g, float b, float a);

// The vertex array a client-state capability names; null for other names.
ClientArray* clientArray(Context& c, GLenum cap);

}  // namespace raster
