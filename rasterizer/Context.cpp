// The context itself: made on first use, the capabilities switched by glEnable / glDisable, the
// simple settings (depth and alpha functions, face culling, shading, point size, line width, fog,
// hints), clearing, and the frame and memory the engine hands over.
#include <cmath>
#include <cstring>

#include "rasterizer/ContextState.h"

namespace raster {

// Assigned wholesale by setRasterizerMemory, which copies the caller's record, so later changes to
// that record have no effect here.
RasterizerMemory memory;

void initialiseLights(Context& c) {
  // Every light first gets the Light defaults (black colours with alpha 1); light 0 then gets
  // white diffuse and specular, alpha included.
  for (int i = 0; i < kLightCount; ++i) c.lights[i] = Light();
  for (float& v : c.lights[0].diffuse) v = 1;
  for (float& v : c.lights[0].specular) v = 1;
}

// The process's context, made on first use and kept to the end (never destroyed, so a call from
// an exit handler still finds it).
Context& context() {
  // The lambda runs once, on the first call, even if several threads make that call together; the
  // pointer is never deleted, so no destructor runs at exit.
  static Context* instance = [] {
    Context* made = new Context();
    initialiseLights(*made);
    return made;
  }();
  return *instance;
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
  // The light enumerants are consecutive, so cap - GL_LIGHT0 is 0 to 7; GL_LIGHT1, for example,
  // gives lights[1].
  if (cap >= GL_LIGHT0 && cap <= GL_LIGHT7) return &c.enabled.lights[cap - GL_LIGHT0];
  return nullptr;
}

void glEnable(GLenum cap) {
  Context& c = context();
  if (bool* flag = capabilityFlag(c, cap)) {
    // The old value is kept so the material takes the current colour only when colour material
    // goes from off to on, not on a repeated glEnable.
    const bool was = *flag;
    *flag = true;
    if (cap == GL_COLOR_MATERIAL && !was) trackColour(c, c.material, c.currentColour);
  } else {
    // A capability without a flag lives only in this set, where inserting it twice changes
    // nothing.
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

void glAlphaFunc(GLenum func, GLclampf ref) {
  Context& c = context();
  c.alphaFunc = func;
  c.alphaRef = ref;
}

void glDepthFunc(GLenum func) { context().depthFunc = func; }

void glCullFace(GLenum mode) { context().cullFace = mode; }

void glFrontFace(GLenum mode) { context().frontFace = mode; }

void glShadeModel(GLenum mode) {
  if (mode == GL_FLAT || mode == GL_SMOOTH) context().shadeModel = mode;
}

void glPointSize(GLfloat size) {
  // A size of 0, a negative size or NaN fails the test and leaves the old size in place.
  if (size > 0) context().pointSize = size;
}

void glLineWidth(GLfloat width) {
  if (width > 0) context().lineWidth = width;
}

void glClear(GLbitfield mask) {
  Context& c = context();
  FragmentState s;
  s.colour = c.colour;
  s.depth = c.depth;
  s.width = c.width;
  s.height = c.height;
  // 0xFFFF is the largest 16-bit depth value.
  if ((mask & GL_DEPTH_BUFFER_BIT) != 0) clearDepth(s, 0xFFFF);
  if ((mask & GL_COLOR_BUFFER_BIT) != 0) {
    const auto channel = [&](int k, int max) {
      // Each channel is clamped, scaled to its bit count and rounded to nearest: red 0.5 gives
      // floor(0.5 * 31 + 0.5) = 16.
      return static_cast<uint16_t>(std::floor(clamp01(c.clearColourValue[k]) * static_cast<float>(max) + 0.5f));
    };
    // Red takes the top 5 bits, green the middle 6 and blue the low 5, and alpha is not stored;
    // white (31, 63, 31) packs to 0xFFFF.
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
      // The mode arrives as a float and is truncated back to an enumerant: 2048.0f becomes 0x0800,
      // GL_EXP.
      c.fogMode = static_cast<GLint>(value);
      break;
    default:
      break;
  }
}

void glFogfv(GLenum name, const GLfloat* values) {
  if (values == nullptr) return;
  if (name == GL_FOG_COLOR) {
    // GL_FOG_COLOR copies four floats; every other name reads only the first value.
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

void glFinish() {}

void glHint(GLenum, GLenum) {}

void glPixelStorei(GLenum, GLint) {}

}  // namespace raster

// ---- The frame and the context ------------------------------------------------------------------

void attachRasterizerFrame(uint16_t* colour, uint16_t* depth, int32_t width, int32_t height) {
  raster::Context& c = raster::context();
  // A null colour buffer or a non-positive size detaches the frame. The depth pointer alone may be
  // null and is still attached.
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
  // Texture images go back to their storage before the context is overwritten, because the fresh
  // Context no longer refers to them.
  for (auto& [name, texture] : c.textures) raster::releaseTexels(texture);
  raster::releaseTexels(c.defaultTexture);
  // The frame is saved and reattached afterwards, so only the GL state returns to its defaults.
  uint16_t* colour = c.colour;
  uint16_t* depth = c.depth;
  const int32_t width = c.width, height = c.height;
  c = raster::Context();
  raster::initialiseLights(c);
  attachRasterizerFrame(colour, depth, width, height);
}

// True when the used flag is set or any texture object still exists.
bool rasterizerInUse() { return raster::context().used || !raster::context().textures.empty(); }
