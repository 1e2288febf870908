// State queries: glIsEnabled, glGetFloatv / glGetDoublev / glGetIntegerv (each answers a name the
// others know, converted) and glGetString (an empty extension string).
#include <cstring>

#include "rasterizer/ContextState.h"

namespace raster {

// The capability flags that capabilityFlag maps are checked first. The four client arrays keep
// their flag inside their array state. Any other name counts as enabled only while it is in the
// set of other enabled capabilities, so an unknown capability answers GL_FALSE until it has been
// enabled.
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

// Answers a float-valued query into out; the count of values, 0 for a name it does not know.
int floatState(Context& c, GLenum name, float* out) {
  switch (name) {
    case GL_MODELVIEW_MATRIX:
      // The current matrix is the top of its stack, the entry at the stack depth index. That is 16
      // floats, or 64 bytes, in column-major order.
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
    // Only s and t are kept. The query still returns four values, with r as 0 and q as 1.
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

// Integer-valued counterpart of floatState: it returns the count of values written, or 0 for a
// name it does not know. The enum states are returned as their GLenum values.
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
      // The depth is stored as the index of the top entry, while GL reports the number of matrices
      // on the stack. An untouched stack has index 0 and answers 1.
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

// Float names are tried first. Integer names such as the viewport are then converted, so
// glGetFloatv(GL_VIEWPORT) gives four floats. An unknown name leaves values unwritten.
void glGetFloatv(GLenum name, GLfloat* values) {
  Context& c = context();
  if (values == nullptr) return;
  if (floatState(c, name, values) > 0) return;
  GLint ints[4];
  const int n = intState(c, name, ints);
  for (int i = 0; i < n; ++i) values[i] = static_cast<float>(ints[i]);
}

// Every value passes through float before it is widened, so a double answer has float precision.
// values must have room for 16 entries for the matrices.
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

// Integer names are tried first. Float names are converted afterwards.
void glGetIntegerv(GLenum name, GLint* values) {
  Context& c = context();
  if (values == nullptr) return;
  if (intState(c, name, values) > 0) return;
  float floats[16];
  const int n = floatState(c, name, floats);
  // The cast truncates toward zero. A point size of 1.5 gives 1, and a colour component of 0.8
  // gives 0.
  for (int i = 0; i < n; ++i) values[i] = static_cast<GLint>(floats[i]);
}

const GLubyte* glGetString(GLenum name) {
  // The strings are literals with static storage, so the pointer stays valid and must not be
  // freed. GL_EXTENSIONS and any name not listed answer the empty string.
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

}  // namespace raster
