// The rasterizer's state, the entry points of Gl.h, and vertex processing: transformation,
// lighting, primitive assembly, clipping and the viewport transform.
//
// Sections, in order (search for "// ---- NAME"):
//   Arithmetic with a fixed evaluation order   sine, cosine, matrix and vector products
//   State                                      what the entry points set, and processed vertices
//   Vertex processing                          transformation and lighting of one vertex
//   Clipping and the window                    clipping to the view volume, the viewport transform
//   Primitive assembly                         points, lines and triangles from the vertex stream
//   Entry points                               the gl... functions of Gl.h
//   The frame and the context                  attaching the frame and depth buffer, resetting
#include "rasterizer/Context.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "rasterizer/Rasterizer.h"
#include "runtime/EngineAssert.h"

namespace raster {
namespace {

// ---- Arithmetic with a fixed evaluation order -------------------------------------------------

// Sine and cosine of an angle in degrees, as a polynomial in double precision: the same bits on
// every target (the C library's versions differ between targets).
void sinCosDegrees(float degrees, float& s, float& c) {
  double d = std::fmod(static_cast<double>(degrees), 360.0);  // exact
  if (d > 180.0) d -= 360.0;
  if (d < -180.0) d += 360.0;
  // Exact values where rounding would otherwise leave a tiny non-zero term.
  if (d == 0.0 || d == 90.0 || d == -90.0 || d == 180.0 || d == -180.0) {
    s = d == 90.0 ? 1.0f : d == -90.0 ? -1.0f : 0.0f;
    c = d == 0.0 ? 1.0f : (d == 90.0 || d == -90.0) ? 0.0f : -1.0f;
    return;
  }
  const double x = d * (3.14159265358979323846 / 180.0);
  const double x2 = x * x;
  // Taylor series to the 25th power: below 1e-13 off on [-pi, pi].
  double sinSum = 0, cosSum = 0;
  double sinTerm = x, cosTerm = 1;
  for (int n = 1; n <= 13; ++n) {
    sinSum = sinSum + sinTerm;
    cosSum = cosSum + cosTerm;
    sinTerm = -sinTerm * x2 / static_cast<double>((2 * n) * (2 * n + 1));
    cosTerm = -cosTerm * x2 / static_cast<double>((2 * n - 1) * (2 * n));
  }
  s = static_cast<float>(sinSum);
  c = static_cast<float>(cosSum);
}

// r = a * b, column-major.
void multiply(const float* a, const float* b, float* r) {
  for (int column = 0; column < 4; ++column)
    for (int row = 0; row < 4; ++row) {
      float sum = a[row] * b[column * 4];
      sum = sum + a[4 + row] * b[column * 4 + 1];
      sum = sum + a[8 + row] * b[column * 4 + 2];
      sum = sum + a[12 + row] * b[column * 4 + 3];
      r[column * 4 + row] = sum;
    }
}

void transformPoint(const float* m, const float* v, float* out) {
  for (int row = 0; row < 4; ++row) {
    float sum = m[row] * v[0];
    sum = sum + m[4 + row] * v[1];
    sum = sum + m[8 + row] * v[2];
    sum = sum + m[12 + row] * v[3];
    out[row] = sum;
  }
}

float dot3(const float* a, const float* b) {
  float sum = a[0] * b[0];
  sum = sum + a[1] * b[1];
  return sum + a[2] * b[2];
}

float clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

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

RasterizerMemory memory;

void* heapAllocate(uint32_t bytes) { return std::malloc(bytes); }
void heapRelease(void* p) { std::free(p); }

void initialiseLights(Context& c) {
  for (int i = 0; i < kLightCount; ++i) c.lights[i] = Light();
  for (float& v : c.lights[0].diffuse) v = 1;
  for (float& v : c.lights[0].specular) v = 1;
}

// The process's context, made on first use and kept to the end (never destroyed, so a call from
// an exit handler still finds it).
Context& context() {
  static Context* instance = [] {
    Context* made = new Context();
    initialiseLights(*made);
    return made;
  }();
  return *instance;
}

Matrix& currentMatrix(Context& c) {
  if (c.matrixMode == GL_PROJECTION) return c.projection[c.projectionDepth];
  if (c.matrixMode == GL_TEXTURE) return c.textureMatrix;
  return c.modelview[c.modelviewDepth];
}

void multiplyCurrent(Context& c, const float* m) {
  Matrix& target = currentMatrix(c);
  float result[16];
  multiply(target.m, m, result);
  std::memcpy(target.m, result, sizeof result);
}

Texture* boundTextureObject(Context& c) {
  if (c.boundTexture == 0) return &c.defaultTexture;
  auto it = c.textures.find(c.boundTexture);
  return it == c.textures.end() ? nullptr : &it->second;
}

void releaseTexels(Texture& t) {
  if (t.texels != nullptr && t.release != nullptr) t.release(t.texels);
  t.texels = nullptr;
  t.width = t.height = 0;
}

bool* capabilityFlag(Context& c, GLenum cap) {
  switch (cap) {
    case GL_DEPTH_TEST:
      return &c.enabled.depthTest;
    case GL_CULL_FACE:
      return &c.enabled.cullFace;
    case GL_ALPHA_TEST:
      return &c.enabled.alphaTest;
    case GL_LIGHTING:
      return &c.enabled.lighting;
    case GL_COLOR_MATERIAL:
      return &c.enabled.colourMaterial;
    case GL_TEXTURE_2D:
      return &c.enabled.texture2D;
    case GL_FOG:
      return &c.enabled.fog;
    case GL_NORMALIZE:
      return &c.enabled.normalize;
    case GL_DITHER:
      return &c.enabled.dither;
    case GL_BLEND:
      return &c.enabled.blend;
    default:
      break;
  }
  if (cap >= GL_LIGHT0 && cap <= GL_LIGHT7) return &c.enabled.lights[cap - GL_LIGHT0];
  return nullptr;
}

// The current colour into the material, as colour material does when enabled.
void trackColour(const Context& c, Material& m, const float* colour) {
  switch (c.colourMaterialMode) {
    case GL_AMBIENT:
      std::memcpy(m.ambient, colour, sizeof m.ambient);
      break;
    case GL_DIFFUSE:
      std::memcpy(m.diffuse, colour, sizeof m.diffuse);
      break;
    case GL_SPECULAR:
      std::memcpy(m.specular, colour, sizeof m.specular);
      break;
    case GL_EMISSION:
      std::memcpy(m.emission, colour, sizeof m.emission);
      break;
    default:
      std::memcpy(m.ambient, colour, sizeof m.ambient);
      std::memcpy(m.diffuse, colour, sizeof m.diffuse);
      break;
  }
}

void setCurrentColour(Context& c, float r, float g, float b, float a) {
  c.currentColour[0] = r;
  c.currentColour[1] = g;
  c.currentColour[2] = b;
  c.currentColour[3] = a;
  if (c.enabled.colourMaterial) trackColour(c, c.material, c.currentColour);
}

// ---- Vertex processing -----------------------------------------------------------------------

// What stays fixed over one draw call.
struct Prepared {
  float mvp[16];
  float modelview[16];
  float normalMatrix[9];  // inverse of the modelview's upper 3 x 3, row-major
  bool lighting = false, needEye = false, colourMaterial = false;
  int32_t lightCount = 0;
  int32_t lightIndex[kLightCount] = {};
  float direction[kLightCount][3] = {};  // unit direction to a directional light
  FragmentState fragments;
};

Prepared prepared;

void prepareDraw(Context& c) {
  Prepared& p = prepared;
  const float* mv = c.modelview[c.modelviewDepth].m;
  std::memcpy(p.modelview, mv, sizeof p.modelview);
  multiply(c.projection[c.projectionDepth].m, mv, p.mvp);
  p.lighting = c.enabled.lighting;
  p.colourMaterial = c.enabled.colourMaterial;
  p.lightCount = 0;
  p.needEye = false;
  if (p.lighting) {
    // Inverse of the upper 3 x 3 by cofactors; a singular matrix leaves normals at zero.
    const float a = mv[0], b = mv[4], cc = mv[8], d = mv[1], e = mv[5], f = mv[9], g = mv[2], h = mv[6], i = mv[10];
    const float c00 = e * i - f * h, c01 = f * g - d * i, c02 = d * h - e * g;
    const float det = a * c00 + b * c01 + cc * c02;
    const float inv = det != 0 ? 1.0f / det : 0.0f;
    // Row-major inverse: inverse[r][k].
    float* n = p.normalMatrix;
    n[0] = c00 * inv;
    n[1] = (cc * h - b * i) * inv;
    n[2] = (b * f - cc * e) * inv;
    n[3] = c01 * inv;
    n[4] = (a * i - cc * g) * inv;
    n[5] = (cc * d - a * f) * inv;
    n[6] = c02 * inv;
    n[7] = (b * g - a * h) * inv;
    n[8] = (a * e - b * d) * inv;
    for (int l = 0; l < kLightCount; ++l) {
      if (!c.enabled.lights[l]) continue;
      const Light& light = c.lights[l];
      p.lightIndex[p.lightCount] = l;
      if (light.position[3] == 0) {
        float* dir = p.direction[p.lightCount];
        const float length2 = dot3(light.position, light.position);
        const float scale = length2 > 0 ? 1.0f / std::sqrt(length2) : 0.0f;
        for (int k = 0; k < 3; ++k) dir[k] = light.position[k] * scale;
      } else {
        p.needEye = true;
      }
      ++p.lightCount;
    }
  }

  FragmentState& s = p.fragments;
  s.colour = c.colour;
  s.depth = c.depth;
  s.width = c.width;
  s.height = c.height;
  s.depthTest = c.enabled.depthTest && c.depth != nullptr;
  s.depthFunc = c.depthFunc;
  s.alphaTest = c.enabled.alphaTest;
  s.alphaFunc = c.alphaFunc;
  s.alphaRef = static_cast<int32_t>(std::floor(clamp01(c.alphaRef) * 65536.0f + 0.5f));
  s.smooth = c.shadeModel != GL_FLAT;
  s.texture = nullptr;
  if (c.enabled.texture2D) {
    const Texture* t = boundTextureObject(c);
    if (t != nullptr && t->texels != nullptr && t->width > 0) s.texture = t;
  }
  s.cullFront = c.enabled.cullFace && (c.cullFace == GL_FRONT || c.cullFace == GL_FRONT_AND_BACK);
  s.cullBack = c.enabled.cullFace && (c.cullFace == GL_BACK || c.cullFace == GL_FRONT_AND_BACK);
  s.frontIsCounterClockwise = c.frontFace == GL_CCW;
  const auto whole = [](float size) {
    const float rounded = std::floor(size + 0.5f);
    return rounded < 1 ? 1 : rounded > 512 ? 512 : static_cast<int32_t>(rounded);
  };
  s.pointSize = whole(c.pointSize);
  s.lineWidth = whole(c.lineWidth);
}

// Lights one vertex: GL's lighting equation with the material, whose property named by the colour
// material mode is colour when tracked is set.
void light(const Context& c, const float* eye, const float* normal, const float* colour, bool tracked, float* out) {
  const Prepared& p = prepared;
  const Material& m = c.material;
  const GLenum mode = c.colourMaterialMode;
  const float* ambient = tracked && (mode == GL_AMBIENT || mode == GL_AMBIENT_AND_DIFFUSE) ? colour : m.ambient;
  const float* diffuseColour = tracked && (mode == GL_DIFFUSE || mode == GL_AMBIENT_AND_DIFFUSE) ? colour : m.diffuse;
  const float* specular = tracked && mode == GL_SPECULAR ? colour : m.specular;
  const float* emission = tracked && mode == GL_EMISSION ? colour : m.emission;
  float n[3];
  for (int k = 0; k < 3; ++k) {
    float sum = normal[0] * p.normalMatrix[k];
    sum = sum + normal[1] * p.normalMatrix[3 + k];
    sum = sum + normal[2] * p.normalMatrix[6 + k];
    n[k] = sum;
  }
  float sum[3];
  for (int k = 0; k < 3; ++k) sum[k] = emission[k] + ambient[k] * c.sceneAmbient[k];
  for (int i = 0; i < p.lightCount; ++i) {
    const Light& l = c.lights[p.lightIndex[i]];
    float toLight[3];
    float factor = 1;
    if (l.position[3] == 0) {
      for (int k = 0; k < 3; ++k) toLight[k] = p.direction[i][k];
    } else {
      float v[3];
      for (int k = 0; k < 3; ++k) v[k] = l.position[k] / l.position[3] - eye[k] / eye[3];
      const float distance2 = dot3(v, v);
      const float distance = std::sqrt(distance2);
      const float scale = distance > 0 ? 1.0f / distance : 0.0f;
      for (int k = 0; k < 3; ++k) toLight[k] = v[k] * scale;
      const float denominator = l.attenuation[0] + l.attenuation[1] * distance + l.attenuation[2] * distance2;
      factor = denominator > 0 ? 1.0f / denominator : 1.0f;
      if (l.spotCutoff != 180) {
        const float cosine = -dot3(toLight, l.spotDirection);
        if (cosine < l.spotCosCutoff) continue;
        // The spot exponent as a whole power.
        // NOLINTNEXTLINE(bugprone-incorrect-roundings): exponents are 0 ... 128; this rounding is the same everywhere
        const int power = static_cast<int>(l.spotExponent + 0.5f);
        float spot = 1;
        for (int e = 0; e < power; ++e) spot = spot * cosine;
        factor = factor * spot;
      }
    }
    const float diffuse = dot3(n, toLight);
    for (int k = 0; k < 3; ++k) {
      float term = l.ambient[k] * ambient[k];
      if (diffuse > 0) {
        term = term + diffuse * (l.diffuse[k] * diffuseColour[k]);
        // Shininess is 0, so the specular power is 1 where the light reaches the front.
        term = term + l.specular[k] * specular[k];
      }
      sum[k] = sum[k] + factor * term;
    }
  }
  for (int k = 0; k < 3; ++k) out[k] = clamp01(sum[k]);
  out[3] = clamp01(diffuseColour[3]);
}

// One vertex from its attributes.
void processVertex(Context& c, const float* position, const float* colour, const float* normal, const float* tex,
                   Vertex& out) {
  const Prepared& p = prepared;
  transformPoint(p.mvp, position, out.clip);
  if (p.lighting) {
    float eye[4] = {0, 0, 0, 1};
    if (p.needEye) transformPoint(p.modelview, position, eye);
    light(c, eye, normal, colour, p.colourMaterial, out.colour);
  } else {
    for (int k = 0; k < 4; ++k) out.colour[k] = clamp01(colour[k]);
  }
  out.tex[0] = tex[0];
  out.tex[1] = tex[1];
}

// ---- Clipping and the window ------------------------------------------------------------------

// Signed distance to clip plane k (inside when >= 0): -w <= x, y, z <= w.
float planeDistance(const Vertex& v, int k) {
  const int axis = k >> 1;
  return (k & 1) != 0 ? v.clip[3] - v.clip[axis] : v.clip[3] + v.clip[axis];
}

int outcode(const Vertex& v) {
  int code = 0;
  for (int k = 0; k < 6; ++k)
    if (planeDistance(v, k) < 0) code |= 1 << k;
  return code;
}

void interpolate(const Vertex& a, const Vertex& b, float t, Vertex& out) {
  for (int k = 0; k < 4; ++k) out.clip[k] = a.clip[k] + t * (b.clip[k] - a.clip[k]);
  for (int k = 0; k < 4; ++k) out.colour[k] = a.colour[k] + t * (b.colour[k] - a.colour[k]);
  for (int k = 0; k < 2; ++k) out.tex[k] = a.tex[k] + t * (b.tex[k] - a.tex[k]);
}

// Snaps a window coordinate to 1/16 pixel, kept far inside the range the scan conversion takes.
int32_t snap(float v) {
  const float scaled = floorToWhole(v * static_cast<float>(kSubpixels) + 0.5f);
  const float limit = 1 << 24;
  return static_cast<int32_t>(scaled < -limit ? -limit : scaled > limit ? limit : scaled);
}

void toWindow(const Context& c, const Vertex& v, WindowVertex& out) {
  const float invW = v.clip[3] != 0 ? 1.0f / v.clip[3] : 0.0f;
  const float nx = v.clip[0] * invW, ny = v.clip[1] * invW, nz = v.clip[2] * invW;
  const float halfW = static_cast<float>(c.viewport[2]) * 0.5f, halfH = static_cast<float>(c.viewport[3]) * 0.5f;
  const float wx = static_cast<float>(c.viewport[0]) + (nx + 1.0f) * halfW;
  const float wy = static_cast<float>(c.viewport[1]) + (ny + 1.0f) * halfH;
  out.x = snap(wx);
  // The frame's row 0 is the top: flip GL's upward window y.
  out.y = snap(static_cast<float>(c.height) - wy);
  out.z = clamp01(nz * 0.5f + 0.5f);
  out.invW = invW;
  for (int k = 0; k < 4; ++k) out.colour[k] = v.colour[k];
  out.tex[0] = v.tex[0];
  out.tex[1] = v.tex[1];
}

// Completes a processed vertex: its outcode and, when withWindow is set and it lies inside the
// view volume, its window position.
void finishVertex(const Context& c, Processed& p, bool withWindow) {
  p.code = outcode(p.v);
  p.hasWindow = withWindow && p.code == 0;
  if (p.hasWindow) toWindow(c, p.v, p.window);
}

// The window position of a processed vertex inside the view volume.
const WindowVertex& windowOf(const Context& c, const Processed& p, WindowVertex& scratch) {
  if (p.hasWindow) return p.window;
  toWindow(c, p.v, scratch);
  return scratch;
}

void emitTriangle(Context& c, const Processed& pa, const Processed& pb, const Processed& pd,
                  const Processed& provoking) {
  const int codeA = pa.code, codeB = pb.code, codeD = pd.code;
  if ((codeA & codeB & codeD) != 0) return;  // wholly outside one plane
  const float* flat = provoking.v.colour;
  if ((codeA | codeB | codeD) == 0) {
    WindowVertex sa, sb, sd;
    drawTriangle(prepared.fragments, windowOf(c, pa, sa), windowOf(c, pb, sb), windowOf(c, pd, sd), flat);
    return;
  }
  const Vertex& a = pa.v;
  const Vertex& b = pb.v;
  const Vertex& d = pd.v;
  // Sutherland-Hodgman against the planes the triangle crosses; a triangle gains at most one
  // vertex per plane.
  Vertex buffers[2][9];
  int count = 3;
  buffers[0][0] = a;
  buffers[0][1] = b;
  buffers[0][2] = d;
  int from = 0;
  const int crossed = codeA | codeB | codeD;
  for (int k = 0; k < 6 && count >= 3; ++k) {
    if ((crossed & (1 << k)) == 0) continue;
    const Vertex* in = buffers[from];
    Vertex* out = buffers[from ^ 1];
    int outCount = 0;
    for (int i = 0; i < count; ++i) {
      const Vertex& p = in[i];
      const Vertex& q = in[(i + 1) % count];
      const float dp = planeDistance(p, k), dq = planeDistance(q, k);
      if (dp >= 0) out[outCount++] = p;
      if ((dp >= 0) != (dq >= 0)) {
        // Always interpolate from the inside vertex, so a shared edge gets the same point.
        if (dp >= 0)
          interpolate(p, q, dp / (dp - dq), out[outCount++]);
        else
          interpolate(q, p, dq / (dq - dp), out[outCount++]);
      }
      ENGINE_ASSERT(outCount <= 9, "clipping a triangle against six planes gives at most nine vertices");
    }
    count = outCount;
    from ^= 1;
  }
  if (count < 3) return;
  WindowVertex window[9];
  for (int i = 0; i < count; ++i) toWindow(c, buffers[from][i], window[i]);
  for (int i = 1; i + 1 < count; ++i) drawTriangle(prepared.fragments, window[0], window[i], window[i + 1], flat);
}

void emitLine(Context& c, const Processed& pa, const Processed& pb, const Processed& provoking) {
  const Vertex& a = pa.v;
  const Vertex& b = pb.v;
  const int codeA = pa.code, codeB = pb.code;
  if ((codeA & codeB) != 0) return;
  float t0 = 0, t1 = 1;
  for (int k = 0; k < 6; ++k) {
    const float da = planeDistance(a, k), db = planeDistance(b, k);
    if (da < 0 && db < 0) return;
    if (da < 0) t0 = std::max(t0, da / (da - db));
    if (db < 0) t1 = std::min(t1, da / (da - db));
  }
  if (t0 > t1) return;
  Vertex ca = a, cb = b;
  if (t0 > 0) interpolate(a, b, t0, ca);
  if (t1 < 1) interpolate(a, b, t1, cb);
  WindowVertex wa, wb;
  toWindow(c, ca, wa);
  toWindow(c, cb, wb);
  drawLine(prepared.fragments, wa, wb, provoking.v.colour);
}

void emitPoint(Context& c, const Processed& v) {
  if (v.code != 0) return;
  WindowVertex scratch;
  drawPoint(prepared.fragments, windowOf(c, v, scratch));
}

// ---- Primitive assembly -------------------------------------------------------------------------

void beginPrimitive(Context& c, GLenum mode) {
  c.primitive = mode;
  c.heldCount = 0;
  c.vertexIndex = 0;
  prepareDraw(c);
}

// Takes one processed vertex into the primitive being assembled.
void pushVertex(Context& c, const Processed& v) {
  const int64_t index = c.vertexIndex++;
  switch (c.primitive) {
    case GL_POINTS:
      emitPoint(c, v);
      return;
    case GL_LINES:
      if ((index & 1) == 0) {
        c.held[0] = v;
      } else {
        emitLine(c, c.held[0], v, v);
      }
      return;
    case GL_LINE_STRIP:
    case GL_LINE_LOOP:
      if (index == 0) {
        c.held[0] = v;  // first (the loop closes on it)
        c.held[1] = v;  // previous
      } else {
        emitLine(c, c.held[1], v, v);
        c.held[1] = v;
      }
      return;
    case GL_TRIANGLES:
      if (index % 3 == 2) {
        emitTriangle(c, c.held[0], c.held[1], v, v);
      } else {
        c.held[index % 3] = v;
      }
      return;
    case GL_TRIANGLE_STRIP:
      if (index >= 2) {
        // Every other triangle swaps its first two vertices so all keep the strip's winding.
        if ((index & 1) == 0)
          emitTriangle(c, c.held[0], c.held[1], v, v);
        else
          emitTriangle(c, c.held[1], c.held[0], v, v);
      }
      c.held[0] = c.held[1];
      c.held[1] = v;
      return;
    case GL_TRIANGLE_FAN:
    case GL_POLYGON:
      if (index == 0) {
        c.held[0] = v;
      } else if (index >= 2) {
        // A polygon is flat-shaded with its first vertex, a fan with each triangle's last.
        emitTriangle(c, c.held[0], c.held[1], v, c.primitive == GL_POLYGON ? c.held[0] : v);
      }
      if (index >= 1) c.held[1] = v;
      return;
    case GL_QUADS:
      if (index % 4 == 3) {
        emitTriangle(c, c.held[0], c.held[1], c.held[2], v);
        emitTriangle(c, c.held[0], c.held[2], v, v);
      } else {
        c.held[index % 4] = v;
      }
      return;
    case GL_QUAD_STRIP:
      if (index >= 3 && (index & 1) == 1) {
        // Quad (held0, held1, v, held2) of the strip order v0 v1 v3 v2.
        emitTriangle(c, c.held[0], c.held[1], v, v);
        emitTriangle(c, c.held[0], v, c.held[2], v);
        c.held[0] = c.held[2];
        c.held[1] = v;
      } else if (index < 2) {
        c.held[index] = v;
      } else {
        c.held[2] = v;
      }
      return;
    default:
      return;
  }
}

void endPrimitive(Context& c) {
  if (c.primitive == GL_LINE_LOOP && c.vertexIndex >= 2) emitLine(c, c.held[1], c.held[0], c.held[0]);
}

bool validPrimitive(GLenum mode) { return mode <= GL_POLYGON; }

// Reads the float components of an enabled array at an index (the caller checks that the array
// can be read).
struct ArrayReader {
  const uint8_t* data;
  int64_t stride;
  int32_t size;
  ArrayReader(const ClientArray& a, int32_t defaultStride)
      : data(a.data), stride(a.stride != 0 ? a.stride : defaultStride), size(a.size) {}
  template <int kCapacity>
  void read(int64_t i, float (&out)[kCapacity]) const {
    const uint8_t* at = data + i * stride;
    if (size == 2) {
      std::memcpy(out, at, 2 * sizeof(float));
    } else if (size == 3 && kCapacity >= 3) {
      std::memcpy(out, at, (kCapacity >= 3 ? 3 : 0) * sizeof(float));
    } else if (size == 4 && kCapacity >= 4) {
      std::memcpy(out, at, (kCapacity >= 4 ? 4 : 0) * sizeof(float));
    } else {
      for (int32_t k = 0; k < size && k < kCapacity; ++k) std::memcpy(&out[k], at + 4 * k, sizeof(float));
    }
  }
};

}  // namespace

// ---- Entry points -------------------------------------------------------------------------------

void glAlphaFunc(GLenum func, GLclampf ref) {
  Context& c = context();
  c.alphaFunc = func;
  c.alphaRef = ref;
}

void glBegin(GLenum mode) {
  Context& c = context();
  if (c.inBegin || !validPrimitive(mode)) return;
  c.used = true;
  c.inBegin = true;
  beginPrimitive(c, mode);
}

void glEnd() {
  Context& c = context();
  if (!c.inBegin) return;
  endPrimitive(c);
  c.inBegin = false;
}

void glBindTexture(GLenum target, GLuint texture) {
  Context& c = context();
  if (target != GL_TEXTURE_2D) return;
  c.used = true;
  if (texture != 0 && c.textures.find(texture) == c.textures.end()) {
    c.textures.emplace(texture, Texture());
    c.reservedNames.erase(texture);
  }
  c.boundTexture = texture;
}

void glClear(GLbitfield mask) {
  Context& c = context();
  FragmentState s;
  s.colour = c.colour;
  s.depth = c.depth;
  s.width = c.width;
  s.height = c.height;
  if ((mask & GL_DEPTH_BUFFER_BIT) != 0) clearDepth(s, 0xFFFF);
  if ((mask & GL_COLOR_BUFFER_BIT) != 0) {
    const auto channel = [&](int k, int max) {
      return static_cast<uint16_t>(std::floor(clamp01(c.clearColourValue[k]) * static_cast<float>(max) + 0.5f));
    };
    clearColour(s, static_cast<uint16_t>((channel(0, 31) << 11) | (channel(1, 63) << 5) | channel(2, 31)));
  }
}

void glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a) {
  float* v = context().clearColourValue;
  v[0] = r;
  v[1] = g;
  v[2] = b;
  v[3] = a;
}

void glColor3f(GLfloat r, GLfloat g, GLfloat b) { setCurrentColour(context(), r, g, b, 1); }
void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { setCurrentColour(context(), r, g, b, a); }

void glColorMaterial(GLenum face, GLenum mode) {
  Context& c = context();
  c.colourMaterialFace = face;
  c.colourMaterialMode = mode;
  if (c.enabled.colourMaterial) trackColour(c, c.material, c.currentColour);
}

void glColorPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* data) {
  ClientArray& a = context().colourArray;
  a.size = size == 4 ? 4 : 3;
  a.type = type;
  a.stride = stride;
  a.data = static_cast<const uint8_t*>(data);
}

void glCullFace(GLenum mode) { context().cullFace = mode; }

void glDeleteTextures(GLsizei n, const GLuint* names) {
  Context& c = context();
  if (names == nullptr) return;
  for (GLsizei i = 0; i < n; ++i) {
    const GLuint name = names[i];
    if (name == 0) continue;
    c.reservedNames.erase(name);
    auto it = c.textures.find(name);
    if (it == c.textures.end()) continue;
    releaseTexels(it->second);
    c.textures.erase(it);
    if (c.boundTexture == name) c.boundTexture = 0;
  }
}

void glDepthFunc(GLenum func) { context().depthFunc = func; }

void glEnable(GLenum cap) {
  Context& c = context();
  if (bool* flag = capabilityFlag(c, cap)) {
    const bool was = *flag;
    *flag = true;
    if (cap == GL_COLOR_MATERIAL && !was) trackColour(c, c.material, c.currentColour);
  } else {
    c.enabled.others.insert(cap);
  }
}

void glDisable(GLenum cap) {
  Context& c = context();
  if (bool* flag = capabilityFlag(c, cap))
    *flag = false;
  else
    c.enabled.others.erase(cap);
}

GLboolean glIsEnabled(GLenum cap) {
  Context& c = context();
  if (bool* flag = capabilityFlag(c, cap)) return *flag ? GL_TRUE : GL_FALSE;
  switch (cap) {
    case GL_VERTEX_ARRAY:
      return c.vertexArray.enabled ? GL_TRUE : GL_FALSE;
    case GL_NORMAL_ARRAY:
      return c.normalArray.enabled ? GL_TRUE : GL_FALSE;
    case GL_COLOR_ARRAY:
      return c.colourArray.enabled ? GL_TRUE : GL_FALSE;
    case GL_TEXTURE_COORD_ARRAY:
      return c.texArray.enabled ? GL_TRUE : GL_FALSE;
    default:
      return c.enabled.others.count(cap) != 0 ? GL_TRUE : GL_FALSE;
  }
}

namespace {
ClientArray* clientArray(Context& c, GLenum cap) {
  switch (cap) {
    case GL_VERTEX_ARRAY:
      return &c.vertexArray;
    case GL_NORMAL_ARRAY:
      return &c.normalArray;
    case GL_COLOR_ARRAY:
      return &c.colourArray;
    case GL_TEXTURE_COORD_ARRAY:
      return &c.texArray;
    default:
      return nullptr;
  }
}
}  // namespace

void glEnableClientState(GLenum cap) {
  if (ClientArray* a = clientArray(context(), cap)) a->enabled = true;
}
void glDisableClientState(GLenum cap) {
  if (ClientArray* a = clientArray(context(), cap)) a->enabled = false;
}

void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
  Context& c = context();
  if (c.inBegin || !validPrimitive(mode) || first < 0 || count <= 0) return;
  if (!c.vertexArray.enabled || c.vertexArray.data == nullptr || c.vertexArray.type != GL_FLOAT) return;
  c.used = true;
  beginPrimitive(c, mode);
  const bool colours = c.colourArray.enabled && c.colourArray.data != nullptr && c.colourArray.type == GL_FLOAT;
  const bool normals = c.normalArray.enabled && c.normalArray.data != nullptr && c.normalArray.type == GL_FLOAT;
  const bool texCoords = c.texArray.enabled && c.texArray.data != nullptr && c.texArray.type == GL_FLOAT;
  const ArrayReader positions(c.vertexArray, c.vertexArray.size * 4),
      colourValues(c.colourArray, c.colourArray.size * 4);
  const ArrayReader normalValues(c.normalArray, 12), texValues(c.texArray, 8);
  // Vertices repeated in the arrays (a triangle list shares most of its corners with the triangles
  // before it) are processed once: recent distinct inputs are kept with their results in a table
  // indexed by a hash of the position, and an input identical to the bit gives the identical
  // result.
  constexpr int kCached = 64;
  struct Input {
    float position[4], colour[4], normal[3], tex[2];
  };
  static_assert(sizeof(Input) == 13 * sizeof(uint32_t), "inputs compare as 13 words");
  Input keys[kCached];
  Processed results[kCached];
  bool filled[kCached] = {};
  // Where a vertex goes whose table entry holds a corner of the triangle being assembled: that
  // entry is not replaced before the triangle is drawn.
  Processed spare[3];
  const Input defaults = {{0, 0, 0, 1},
                          {c.currentColour[0], c.currentColour[1], c.currentColour[2], c.currentColour[3]},
                          {c.currentNormal[0], c.currentNormal[1], c.currentNormal[2]},
                          {c.currentTex[0], c.currentTex[1]}};
  const auto vertexAt = [&](int64_t i, const Processed* pinnedA, const Processed* pinnedB) -> const Processed& {
    Input in = defaults;
    positions.read(i, in.position);
    if (colours) {
      in.colour[3] = 1;
      colourValues.read(i, in.colour);
    }
    if (normals) normalValues.read(i, in.normal);
    if (texCoords) texValues.read(i, in.tex);
    uint32_t words[3];
    std::memcpy(words, in.position, sizeof words);
    const uint32_t hash = words[0] * 0x9E3779B1u ^ words[1] * 0x85EBCA77u ^ words[2] * 0xC2B2AE3Du;
    const int slot = static_cast<int>(hash >> 26);
    // Bit for bit on purpose: equal bits give equal results, and Input has no padding (above).
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
    if (filled[slot] && std::memcmp(&keys[slot], &in, sizeof in) == 0) return results[slot];
    Processed* out = &results[slot];
    if (out == pinnedA || out == pinnedB) {
      out = &spare[0];
      while (out == pinnedA || out == pinnedB) ++out;
    } else {
      keys[slot] = in;
      filled[slot] = true;
    }
    processVertex(c, in.position, in.colour, in.normal, in.tex, out->v);
    finishVertex(c, *out, true);
    return *out;
  };
  static_assert(kCached == 64, "the slot is the top six bits of the hash");
  const int64_t end = static_cast<int64_t>(first) + count;
  if (mode == GL_TRIANGLES) {
    // Straight from the table, without copies into the primitive being assembled.
    for (int64_t i = first; i + 2 < end; i += 3) {
      const Processed& a = vertexAt(i, nullptr, nullptr);
      const Processed& b = vertexAt(i + 1, &a, nullptr);
      const Processed& d = vertexAt(i + 2, &a, &b);
      emitTriangle(c, a, b, d, d);
    }
    return;
  }
  for (int64_t i = first; i < end; ++i) pushVertex(c, vertexAt(i, nullptr, nullptr));
  endPrimitive(c);
}

void glFinish() {}

void glFogf(GLenum name, GLfloat value) {
  Context& c = context();
  switch (name) {
    case GL_FOG_DENSITY:
      c.fogDensity = value;
      break;
    case GL_FOG_START:
      c.fogStart = value;
      break;
    case GL_FOG_END:
      c.fogEnd = value;
      break;
    case GL_FOG_MODE:
      c.fogMode = static_cast<GLint>(value);
      break;
    default:
      break;
  }
}

void glFogfv(GLenum name, const GLfloat* values) {
  if (values == nullptr) return;
  if (name == GL_FOG_COLOR) {
    std::memcpy(context().fogColour, values, sizeof context().fogColour);
  } else {
    glFogf(name, values[0]);
  }
}

void glFogi(GLenum name, GLint value) {
  if (name == GL_FOG_MODE)
    context().fogMode = value;
  else
    glFogf(name, static_cast<float>(value));
}

void glFrontFace(GLenum mode) { context().frontFace = mode; }

void glFrustum(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
  if (n <= 0 || f <= 0 || n == f || l == r || b == t) return;
  float m[16] = {};
  m[0] = static_cast<float>(2 * n / (r - l));
  m[5] = static_cast<float>(2 * n / (t - b));
  m[8] = static_cast<float>((r + l) / (r - l));
  m[9] = static_cast<float>((t + b) / (t - b));
  m[10] = static_cast<float>(-(f + n) / (f - n));
  m[11] = -1;
  m[14] = static_cast<float>(-(2 * f * n) / (f - n));
  multiplyCurrent(context(), m);
}

void glOrtho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
  if (l == r || b == t || n == f) return;
  float m[16] = {};
  m[0] = static_cast<float>(2 / (r - l));
  m[5] = static_cast<float>(2 / (t - b));
  m[10] = static_cast<float>(-2 / (f - n));
  m[12] = static_cast<float>(-(r + l) / (r - l));
  m[13] = static_cast<float>(-(t + b) / (t - b));
  m[14] = static_cast<float>(-(f + n) / (f - n));
  m[15] = 1;
  multiplyCurrent(context(), m);
}

void glGenTextures(GLsizei n, GLuint* names) {
  Context& c = context();
  if (names == nullptr) return;
  for (GLsizei i = 0; i < n; ++i) {
    while (c.textures.count(c.nextName) != 0 || c.reservedNames.count(c.nextName) != 0 || c.nextName == 0) ++c.nextName;
    names[i] = c.nextName;
    c.reservedNames.insert(c.nextName++);
  }
}

namespace {
// Answers a float-valued query into out; the count of values, 0 for a name it does not know.
int floatState(Context& c, GLenum name, float* out) {
  switch (name) {
    case GL_MODELVIEW_MATRIX:
      std::memcpy(out, c.modelview[c.modelviewDepth].m, 64);
      return 16;
    case GL_PROJECTION_MATRIX:
      std::memcpy(out, c.projection[c.projectionDepth].m, 64);
      return 16;
    case GL_CURRENT_COLOR:
      std::memcpy(out, c.currentColour, 16);
      return 4;
    case GL_CURRENT_NORMAL:
      std::memcpy(out, c.currentNormal, 12);
      return 3;
    case GL_CURRENT_TEXTURE_COORDS:
      out[0] = c.currentTex[0];
      out[1] = c.currentTex[1];
      out[2] = 0;
      out[3] = 1;
      return 4;
    case GL_FOG_COLOR:
      std::memcpy(out, c.fogColour, 16);
      return 4;
    case GL_COLOR_CLEAR_VALUE:
      std::memcpy(out, c.clearColourValue, 16);
      return 4;
    case GL_LIGHT_MODEL_AMBIENT:
      std::memcpy(out, c.sceneAmbient, 16);
      return 4;
    case GL_FOG_START:
      out[0] = c.fogStart;
      return 1;
    case GL_FOG_END:
      out[0] = c.fogEnd;
      return 1;
    case GL_FOG_DENSITY:
      out[0] = c.fogDensity;
      return 1;
    case GL_POINT_SIZE:
      out[0] = c.pointSize;
      return 1;
    case GL_LINE_WIDTH:
      out[0] = c.lineWidth;
      return 1;
    case GL_ALPHA_TEST_REF:
      out[0] = c.alphaRef;
      return 1;
    default:
      return 0;
  }
}

int intState(Context& c, GLenum name, GLint* out) {
  switch (name) {
    case GL_VIEWPORT:
      for (int k = 0; k < 4; ++k) out[k] = c.viewport[k];
      return 4;
    case GL_FRONT_FACE:
      out[0] = static_cast<GLint>(c.frontFace);
      return 1;
    case GL_CULL_FACE_MODE:
      out[0] = static_cast<GLint>(c.cullFace);
      return 1;
    case GL_SHADE_MODEL:
      out[0] = static_cast<GLint>(c.shadeModel);
      return 1;
    case GL_MATRIX_MODE:
      out[0] = static_cast<GLint>(c.matrixMode);
      return 1;
    case GL_DEPTH_FUNC:
      out[0] = static_cast<GLint>(c.depthFunc);
      return 1;
    case GL_ALPHA_TEST_FUNC:
      out[0] = static_cast<GLint>(c.alphaFunc);
      return 1;
    case GL_FOG_MODE:
      out[0] = c.fogMode;
      return 1;
    case GL_MODELVIEW_STACK_DEPTH:
      out[0] = c.modelviewDepth + 1;
      return 1;
    case GL_PROJECTION_STACK_DEPTH:
      out[0] = c.projectionDepth + 1;
      return 1;
    case GL_TEXTURE_BINDING_2D:
      out[0] = static_cast<GLint>(c.boundTexture);
      return 1;
    case GL_MAX_TEXTURE_SIZE:
      out[0] = kMaxTextureSide;
      return 1;
    case GL_MAX_LIGHTS:
      out[0] = kLightCount;
      return 1;
    default:
      return 0;
  }
}
}  // namespace

void glGetFloatv(GLenum name, GLfloat* values) {
  Context& c = context();
  if (values == nullptr) return;
  if (floatState(c, name, values) > 0) return;
  GLint ints[4];
  const int n = intState(c, name, ints);
  for (int i = 0; i < n; ++i) values[i] = static_cast<float>(ints[i]);
}

void glGetDoublev(GLenum name, GLdouble* values) {
  if (values == nullptr) return;
  float floats[16];
  Context& c = context();
  int n = floatState(c, name, floats);
  if (n == 0) {
    GLint ints[4];
    n = intState(c, name, ints);
    for (int i = 0; i < n; ++i) floats[i] = static_cast<float>(ints[i]);
  }
  for (int i = 0; i < n; ++i) values[i] = floats[i];
}

void glGetIntegerv(GLenum name, GLint* values) {
  Context& c = context();
  if (values == nullptr) return;
  if (intState(c, name, values) > 0) return;
  float floats[16];
  const int n = floatState(c, name, floats);
  for (int i = 0; i < n; ++i) values[i] = static_cast<GLint>(floats[i]);
}

const GLubyte* glGetString(GLenum name) {
  const char* text = "";
  switch (name) {
    case GL_VENDOR:
      text = "Pairly engine";
      break;
    case GL_RENDERER:
      text = "software rasterizer";
      break;
    case GL_VERSION:
      text = "1.1";
      break;
    default:
      break;  // the extension string is empty
  }
  return reinterpret_cast<const GLubyte*>(text);
}

void glGetTexImage(GLenum target, GLint level, GLenum format, GLenum type, GLvoid* data) {
  Context& c = context();
  if (target != GL_TEXTURE_2D || level != 0 || format != GL_RGB || type != GL_UNSIGNED_SHORT_5_6_5 || data == nullptr)
    return;
  const Texture* t = boundTextureObject(c);
  if (t == nullptr || t->texels == nullptr) return;
  std::memcpy(data, t->texels, static_cast<size_t>(t->width) * static_cast<size_t>(t->height) * 2);
}

void glHint(GLenum, GLenum) {}

GLboolean glIsTexture(GLuint name) { return name != 0 && context().textures.count(name) != 0 ? GL_TRUE : GL_FALSE; }

void glLightfv(GLenum lightName, GLenum name, const GLfloat* values) {
  Context& c = context();
  if (lightName < GL_LIGHT0 || lightName > GL_LIGHT7 || values == nullptr) return;
  Light& l = c.lights[lightName - GL_LIGHT0];
  const float* mv = c.modelview[c.modelviewDepth].m;
  switch (name) {
    case GL_AMBIENT:
      std::memcpy(l.ambient, values, sizeof l.ambient);
      break;
    case GL_DIFFUSE:
      std::memcpy(l.diffuse, values, sizeof l.diffuse);
      break;
    case GL_SPECULAR:
      std::memcpy(l.specular, values, sizeof l.specular);
      break;
    case GL_POSITION:
      transformPoint(mv, values, l.position);
      break;
    case GL_SPOT_DIRECTION:
      for (int row = 0; row < 3; ++row) {
        float sum = mv[row] * values[0];
        sum = sum + mv[4 + row] * values[1];
        sum = sum + mv[8 + row] * values[2];
        l.spotDirection[row] = sum;
      }
      {
        const float length2 = dot3(l.spotDirection, l.spotDirection);
        const float scale = length2 > 0 ? 1.0f / std::sqrt(length2) : 0.0f;
        for (float& v : l.spotDirection) v = v * scale;
      }
      break;
    default:
      glLightf(lightName, name, values[0]);
      break;
  }
}

void glLightf(GLenum lightName, GLenum name, GLfloat value) {
  Context& c = context();
  if (lightName < GL_LIGHT0 || lightName > GL_LIGHT7) return;
  Light& l = c.lights[lightName - GL_LIGHT0];
  switch (name) {
    case GL_SPOT_EXPONENT:
      if (value >= 0 && value <= 128) l.spotExponent = value;
      break;
    case GL_SPOT_CUTOFF:
      if ((value >= 0 && value <= 90) || value == 180) {
        l.spotCutoff = value;
        float s, cosine;
        sinCosDegrees(value, s, cosine);
        l.spotCosCutoff = cosine;
      }
      break;
    case GL_CONSTANT_ATTENUATION:
      l.attenuation[0] = value;
      break;
    case GL_LINEAR_ATTENUATION:
      l.attenuation[1] = value;
      break;
    case GL_QUADRATIC_ATTENUATION:
      l.attenuation[2] = value;
      break;
    default:
      break;
  }
}

void glLineWidth(GLfloat width) {
  if (width > 0) context().lineWidth = width;
}

void glLoadIdentity() { currentMatrix(context()) = Matrix(); }

void glLoadMatrixf(const GLfloat* m) {
  if (m != nullptr) std::memcpy(currentMatrix(context()).m, m, 64);
}

void glMatrixMode(GLenum mode) {
  if (mode == GL_MODELVIEW || mode == GL_PROJECTION || mode == GL_TEXTURE) context().matrixMode = mode;
}

void glMultMatrixf(const GLfloat* m) {
  if (m != nullptr) multiplyCurrent(context(), m);
}

void glNormal3f(GLfloat x, GLfloat y, GLfloat z) {
  float* n = context().currentNormal;
  n[0] = x;
  n[1] = y;
  n[2] = z;
}

void glNormalPointer(GLenum type, GLsizei stride, const GLvoid* data) {
  ClientArray& a = context().normalArray;
  a.size = 3;
  a.type = type;
  a.stride = stride;
  a.data = static_cast<const uint8_t*>(data);
}

void glPixelStorei(GLenum, GLint) {}

void glPointSize(GLfloat size) {
  if (size > 0) context().pointSize = size;
}

void glPopMatrix() {
  Context& c = context();
  if (c.matrixMode == GL_PROJECTION) {
    if (c.projectionDepth > 0) --c.projectionDepth;
  } else if (c.matrixMode == GL_MODELVIEW) {
    if (c.modelviewDepth > 0) --c.modelviewDepth;
  }
}

void glPushMatrix() {
  Context& c = context();
  if (c.matrixMode == GL_PROJECTION) {
    if (c.projectionDepth + 1 < kStackDepth) {
      c.projection[c.projectionDepth + 1] = c.projection[c.projectionDepth];
      ++c.projectionDepth;
    }
  } else if (c.matrixMode == GL_MODELVIEW) {
    if (c.modelviewDepth + 1 < kStackDepth) {
      c.modelview[c.modelviewDepth + 1] = c.modelview[c.modelviewDepth];
      ++c.modelviewDepth;
    }
  }
}

void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
  const float length2 = x * x + y * y + z * z;
  if (length2 == 0) return;
  const float inv = 1.0f / std::sqrt(length2);
  x = x * inv;
  y = y * inv;
  z = z * inv;
  float s, c;
  sinCosDegrees(angle, s, c);
  const float t = 1 - c;
  float m[16] = {};
  m[0] = x * x * t + c;
  m[1] = y * x * t + z * s;
  m[2] = x * z * t - y * s;
  m[4] = x * y * t - z * s;
  m[5] = y * y * t + c;
  m[6] = y * z * t + x * s;
  m[8] = x * z * t + y * s;
  m[9] = y * z * t - x * s;
  m[10] = z * z * t + c;
  m[15] = 1;
  multiplyCurrent(context(), m);
}

void glScalef(GLfloat x, GLfloat y, GLfloat z) {
  const float m[16] = {x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1};
  multiplyCurrent(context(), m);
}

void glShadeModel(GLenum mode) {
  if (mode == GL_FLAT || mode == GL_SMOOTH) context().shadeModel = mode;
}

void glTexCoord2f(GLfloat s, GLfloat t) {
  float* v = context().currentTex;
  v[0] = s;
  v[1] = t;
}

void glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* data) {
  ClientArray& a = context().texArray;
  // Two components are read; an array of one component is not drawn from.
  a.size = 2;
  a.type = size >= 2 ? type : 0;
  a.stride = stride;
  a.data = static_cast<const uint8_t*>(data);
}

void glTexImage2D(GLenum target, GLint level, GLint, GLsizei w, GLsizei h, GLint border, GLenum format, GLenum type,
                  const GLvoid* data) {
  Context& c = context();
  if (target != GL_TEXTURE_2D || level != 0 || border != 0) return;
  Texture* t = boundTextureObject(c);
  if (t == nullptr) return;
  releaseTexels(*t);
  const auto powerOfTwo = [](GLsizei v) { return v > 0 && v <= kMaxTextureSide && (v & (v - 1)) == 0; };
  // RGB565 images only; anything else leaves the texture without an image (it draws untextured).
  if (!powerOfTwo(w) || !powerOfTwo(h) || format != GL_RGB || type != GL_UNSIGNED_SHORT_5_6_5) return;
  const uint32_t bytes = static_cast<uint32_t>(w) * static_cast<uint32_t>(h) * 2;
  void* (*allocate)(uint32_t) = memory.allocate != nullptr ? memory.allocate : heapAllocate;
  t->texels = static_cast<uint16_t*>(allocate(bytes));
  if (t->texels == nullptr) return;
  t->release = memory.allocate != nullptr ? memory.release : heapRelease;
  t->width = w;
  t->height = h;
  if (data != nullptr)
    std::memcpy(t->texels, data, bytes);
  else
    std::memset(t->texels, 0, bytes);
}

void glTexParameteri(GLenum target, GLenum name, GLint value) {
  Context& c = context();
  if (target != GL_TEXTURE_2D) return;
  Texture* t = boundTextureObject(c);
  if (t == nullptr) return;
  const GLenum v = static_cast<GLenum>(value);
  switch (name) {
    case GL_TEXTURE_MIN_FILTER:
      t->minFilter = v;
      break;
    case GL_TEXTURE_MAG_FILTER:
      t->magFilter = v;
      break;
    case GL_TEXTURE_WRAP_S:
      t->wrapS = v;
      break;
    case GL_TEXTURE_WRAP_T:
      t->wrapT = v;
      break;
    default:
      break;
  }
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
  const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
  multiplyCurrent(context(), m);
}

void glVertex2f(GLfloat x, GLfloat y) { glVertex3f(x, y, 0); }

void glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
  Context& c = context();
  if (!c.inBegin) return;
  const float position[4] = {x, y, z, 1};
  Processed p;
  processVertex(c, position, c.currentColour, c.currentNormal, c.currentTex, p.v);
  finishVertex(c, p, false);
  pushVertex(c, p);
}

void glVertex3fv(const GLfloat* v) {
  if (v != nullptr) glVertex3f(v[0], v[1], v[2]);
}

void glVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* data) {
  ClientArray& a = context().vertexArray;
  a.size = size < 2 ? 2 : size > 4 ? 4 : size;
  a.type = type;
  a.stride = stride;
  a.data = static_cast<const uint8_t*>(data);
}

void glViewport(GLint x, GLint y, GLsizei w, GLsizei h) {
  if (w < 0 || h < 0) return;
  // Kept within what the fixed-point scan conversion takes.
  const auto limit = [](GLint v) { return v < -8192 ? -8192 : v > 8192 ? 8192 : v; };
  int32_t* v = context().viewport;
  v[0] = limit(x);
  v[1] = limit(y);
  v[2] = limit(w);
  v[3] = limit(h);
}

}  // namespace raster

// ---- The frame and the context ------------------------------------------------------------------

void attachRasterizerFrame(uint16_t* colour, uint16_t* depth, int32_t width, int32_t height) {
  raster::Context& c = raster::context();
  if (colour == nullptr || width <= 0 || height <= 0) {
    c.colour = nullptr;
    c.depth = nullptr;
    c.width = c.height = 0;
    return;
  }
  c.colour = colour;
  c.depth = depth;
  c.width = width;
  c.height = height;
  raster::glViewport(0, 0, width, height);
}

void setRasterizerMemory(const RasterizerMemory& memory) { raster::memory = memory; }

void resetRasterizer() {
  raster::Context& c = raster::context();
  for (auto& [name, texture] : c.textures) raster::releaseTexels(texture);
  raster::releaseTexels(c.defaultTexture);
  uint16_t* colour = c.colour;
  uint16_t* depth = c.depth;
  const int32_t width = c.width, height = c.height;
  c = raster::Context();
  raster::initialiseLights(c);
  attachRasterizerFrame(colour, depth, width, height);
}

bool rasterizerInUse() { return raster::context().used || !raster::context().textures.empty(); }
