// The vertex pipeline: vertex input (immediate mode, the current normal and texture coordinate,
// vertex arrays and glDrawArrays), transformation and lighting of each vertex, clipping to the
// view volume, the viewport transform, and the assembly of points, lines and triangles that go to
// scan conversion (Raster.cpp). One file, so that the per-vertex steps are compiled together.
//
// Sections, in order (search for "// ---- NAME"):
//   Vertex processing          transformation and lighting of one vertex
//   Clipping and the window    clipping to the view volume, the viewport transform
//   Primitive assembly         points, lines and triangles from the vertex stream
//   Entry points               vertex input and glDrawArrays
#include <algorithm>
#include <cmath>
#include <cstring>

#include "rasterizer/ContextState.h"
#include "runtime/EngineAssert.h"

namespace raster {

namespace {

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
    return rounded < 1 ? 1 : rounded > kWidestMark ? kWidestMark : static_cast<int32_t>(rounded);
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

void glNormal3f(GLfloat x, GLfloat y, GLfloat z) {
  float* n = context().currentNormal;
  n[0] = x;
  n[1] = y;
  n[2] = z;
}

void glTexCoord2f(GLfloat s, GLfloat t) {
  float* v = context().currentTex;
  v[0] = s;
  v[1] = t;
}

void glVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* data) {
  ClientArray& a = context().vertexArray;
  a.size = size < 2 ? 2 : size > 4 ? 4 : size;
  a.type = type;
  a.stride = stride;
  a.data = static_cast<const uint8_t*>(data);
}

void glNormalPointer(GLenum type, GLsizei stride, const GLvoid* data) {
  ClientArray& a = context().normalArray;
  a.size = 3;
  a.type = type;
  a.stride = stride;
  a.data = static_cast<const uint8_t*>(data);
}

void glColorPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* data) {
  ClientArray& a = context().colourArray;
  a.size = size == 4 ? 4 : 3;
  a.type = type;
  a.stride = stride;
  a.data = static_cast<const uint8_t*>(data);
}

void glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* data) {
  ClientArray& a = context().texArray;
  // Two components are read; an array of one component is not drawn from.
  a.size = 2;
  a.type = size >= 2 ? type : 0;
  a.stride = stride;
  a.data = static_cast<const uint8_t*>(data);
}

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

}  // namespace raster
