// A small column-major 4 x 4 float matrix with the fixed-function transform operations, for work
// that must not depend on the rasterizer's matrix stack (collision tests, view culling).
#pragma once

#include <cmath>

struct Matrix4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  // this = this * other, as glMultMatrixf does.
  void multiply(const float* other) {
    float result[16];
    for (int column = 0; column < 4; ++column)
      for (int row = 0; row < 4; ++row) {
        float sum = 0;
        for (int k = 0; k < 4; ++k) sum += m[k * 4 + row] * other[column * 4 + k];
        result[column * 4 + row] = sum;
      }
    for (int i = 0; i < 16; ++i) m[i] = result[i];
  }

  void translate(float x, float y, float z) {
    for (int row = 0; row < 4; ++row) m[12 + row] += m[row] * x + m[4 + row] * y + m[8 + row] * z;
  }

  void scale(float x, float y, float z) {
    for (int row = 0; row < 4; ++row) {
      m[row] *= x;
      m[4 + row] *= y;
      m[8 + row] *= z;
    }
  }

  // Rotation by angle degrees about (x, y, z); a zero axis leaves the matrix unchanged.
  void rotate(float angle, float x, float y, float z) {
    const float length = std::sqrt(x * x + y * y + z * z);
    if (length == 0.0f) return;
    x /= length;
    y /= length;
    z /= length;
    const float radians = angle * 3.14159265358979f / 180.0f;
    const float c = std::cos(radians), s = std::sin(radians), t = 1.0f - c;
    const float r[16] = {x * x * t + c,
                         y * x * t + z * s,
                         x * z * t - y * s,
                         0,
                         x * y * t - z * s,
                         y * y * t + c,
                         y * z * t + x * s,
                         0,
                         x * z * t + y * s,
                         y * z * t - x * s,
                         z * z * t + c,
                         0,
                         0,
                         0,
                         0,
                         1};
    multiply(r);
  }

  // The image of point (x, y, z) (w = 1).
  void transformPoint(const float in[3], float out[3]) const {
    for (int row = 0; row < 3; ++row) out[row] = m[row] * in[0] + m[4 + row] * in[1] + m[8 + row] * in[2] + m[12 + row];
  }
};
