// Lighting state: the lights' colours, positions (taken through the modelview matrix current at
// the call), spot and attenuation values, colour material and the current colour it tracks. The
// lighting equation itself runs per vertex in VertexPipeline.cpp.
#include <cmath>
#include <cstring>

#include "rasterizer/ContextState.h"

namespace raster {

// The current colour into the material, as colour material does when enabled.
void trackColour(const Context& c, Material& m, const float* colour) {
  // Any mode other than the four named ones writes the colour into both ambient and diffuse. Each
  // copy takes the member's full size, so colour must hold at least that many floats.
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

// Alpha defaults to 1.
void glColor3f(GLfloat r, GLfloat g, GLfloat b) { setCurrentColour(context(), r, g, b, 1); }

void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { setCurrentColour(context(), r, g, b, a); }

void glColorMaterial(GLenum face, GLenum mode) {
  Context& c = context();
  c.colourMaterialFace = face;
  c.colourMaterialMode = mode;
  // Re-applies tracking at once, so the new mode takes the current colour without waiting for the
  // next colour call; the face is stored but trackColour does not read it.
  if (c.enabled.colourMaterial) trackColour(c, c.material, c.currentColour);
}

void glLightfv(GLenum lightName, GLenum name, const GLfloat* values) {
  Context& c = context();
  // Light names outside LIGHT0..LIGHT7 and null values are ignored, so the index is always 0..7.
  if (lightName < GL_LIGHT0 || lightName > GL_LIGHT7 || values == nullptr) return;
  Light& l = c.lights[lightName - GL_LIGHT0];
  // Position and spot direction are fixed by the modelview on top of its stack at this call; later
  // matrix changes do not move the light.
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
      // Only the upper-left 3x3 of the column-major matrix is applied, so a direction ignores
      // translation: a modelview that only translates leaves it unchanged.
      for (int row = 0; row < 3; ++row) {
        float sum = mv[row] * values[0];
        sum = sum + mv[4 + row] * values[1];
        sum = sum + mv[8 + row] * values[2];
        l.spotDirection[row] = sum;
      }
      {
        const float length2 = dot3(l.spotDirection, l.spotDirection);
        // A zero-length direction stays all zeros instead of becoming NaN.
        const float scale = length2 > 0 ? 1.0f / std::sqrt(length2) : 0.0f;
        for (float& v : l.spotDirection) v = v * scale;
      }
      break;
    default:
      // Scalar names go through glLightf with the first value; names it does not know change
      // nothing.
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
      // An out-of-range exponent is ignored and the old value kept.
      if (value >= 0 && value <= 128) l.spotExponent = value;
      break;
    case GL_SPOT_CUTOFF:
      // The stored cosine is exact at the special angles sinCosDegrees handles: 180 gives -1 and
      // 90 gives 0.
      if ((value >= 0 && value <= 90) || value == 180) {
        l.spotCutoff = value;
        float s, cosine;
        sinCosDegrees(value, s, cosine);
        l.spotCosCutoff = cosine;
      }
      break;
    case GL_CONSTANT_ATTENUATION:
      // Index 0 is constant, 1 linear, 2 quadratic.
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

}  // namespace raster
