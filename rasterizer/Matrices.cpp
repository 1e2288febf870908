// The matrices: modelview and projection stacks, the texture matrix, the products that build
// them (translate, rotate, scale, frustum, ortho) and the viewport. Sine and cosine are our own, so
// that a rotation gives the same bits on every target.
#include <cmath>
#include <cstring>

#include "rasterizer/ContextState.h"

namespace raster {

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

void glMatrixMode(GLenum mode) {
  if (mode == GL_MODELVIEW || mode == GL_PROJECTION || mode == GL_TEXTURE) context().matrixMode = mode;
}

void glLoadIdentity() { currentMatrix(context()) = Matrix(); }

void glLoadMatrixf(const GLfloat* m) {
  if (m != nullptr) std::memcpy(currentMatrix(context()).m, m, 64);
}

void glMultMatrixf(const GLfloat* m) {
  if (m != nullptr) multiplyCurrent(context(), m);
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

void glPopMatrix() {
  Context& c = context();
  if (c.matrixMode == GL_PROJECTION) {
    if (c.projectionDepth > 0) --c.projectionDepth;
  } else if (c.matrixMode == GL_MODELVIEW) {
    if (c.modelviewDepth > 0) --c.modelviewDepth;
  }
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
  const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
  multiplyCurrent(context(), m);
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
