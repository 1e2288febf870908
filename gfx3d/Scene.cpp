// Scene set-up, lights, textures and auxiliary drawing.
#include "gfx3d/Scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <vector>

#include "gfx3d/GlTarget.h"
#include "gfx3d/Rainbows3D.h"
#include "gfx3d/RendererAccess.h"
#include "rasterizer/Gl.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr int32_t kTextureSize = 256;

// Unpacks a 0x00BBGGRR colour into red, green and blue in 0..1, so 0x0000FF gives (1, 0, 0) and
// the top byte is ignored. Only out[0..2] are written, so a four-element caller array keeps its
// own fourth value.
void colourComponents(uint32_t colour, float out[3]) {
  out[0] = static_cast<float>(colour & 0xFF) / 255.0f;
  out[1] = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
  out[2] = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
}

// v normalised when its squared length exceeds 1e-7, else unchanged.
void normaliseGuarded(float v[3]) {
  const float squared = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  // Written as a negated comparison so that a NaN squared length also leaves the vector unchanged.
  if (!(squared > 1e-7f)) return;
  const float length = std::sqrt(squared);
  for (int i = 0; i < 3; ++i) v[i] /= length;
}

float clampedWidth(float width) { return width < 1.0f ? 1.0f : width > 4.0f ? 512.0f : width; }

// After a mark, the current colour goes back to the renderer's blend factor in all four channels,
// so later drawing uses that factor rather than the mark's colour.
void restoreAlphaColour() {
  const float alpha = rendererAlphaFactor();
  glColor4f(alpha, alpha, alpha, alpha);
}

// One line or point, with the smoothing and texture handling both share.
void drawMark(GLenum primitive, GLenum smooth, const float* a, const float* b, float size, uint32_t colour) {
  // Texturing is switched off only while a sprite texture is current (first of the pair >= 0), so
  // the mark's flat colour is not modulated by it, and it is switched back on afterwards so the
  // caller's texture state survives.
  int32_t textureA, textureB;
  currentTexturePair(textureA, textureB);
  const bool textured = textureA >= 0;
  float rgb[3];
  colourComponents(colour, rgb);
  glPushMatrix();
  glEnable(GL_COLOR_MATERIAL);
  glColor3f(rgb[0], rgb[1], rgb[2]);
  // smooth is GL_LINE_SMOOTH or GL_POINT_SMOOTH; it is enabled only for this one mark and disabled
  // again below.
  glEnable(smooth);
  if (textured) glDisable(GL_TEXTURE_2D);
  if (primitive == GL_LINES) {
    glLineWidth(clampedWidth(size));
  } else {
    glPointSize(clampedWidth(size));
  }
  glBegin(primitive);
  glVertex3fv(a);
  if (b != nullptr) glVertex3fv(b);
  glEnd();
  // Width and size go back to 1 so that later lines and points drawn without drawMark, such as
  // drawAxes, use the default size.
  if (primitive == GL_LINES) {
    glLineWidth(1.0f);
  } else {
    glPointSize(1.0f);
  }
  glDisable(smooth);
  glDisable(GL_COLOR_MATERIAL);
  if (textured) glEnable(GL_TEXTURE_2D);
  restoreAlphaColour();
  glPopMatrix();
}

// GL returns matrices column-major, which is how multiply, transform and invert index them:
// element (row, column) sits at column * 4 + row.
void readMatrices(double modelview[16], double projection[16], GLint viewport[4]) {
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
}

// out = a * b for column-major matrices. out is written while a and b are still being read, so it
// must not be either of them. Callers pass projection then modelview, matching clip = P * M * v.
void multiply(const double a[16], const double b[16], double out[16]) {
  for (int column = 0; column < 4; ++column)
    for (int row = 0; row < 4; ++row) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[column * 4 + k];
      out[column * 4 + row] = sum;
    }
}

void transform(const double m[16], const double in[4], double out[4]) {
  for (int row = 0; row < 4; ++row)
    out[row] = m[row] * in[0] + m[4 + row] * in[1] + m[8 + row] * in[2] + m[12 + row] * in[3];
}

// Inverse of a 4 x 4 matrix by cofactors; false when the determinant is 0.
bool invert(const double m[16], double out[16]) {
  // inv holds the adjugate, and the determinant is expanded along the first row with inv[0],
  // inv[4], inv[8] and inv[12]. Only an exact zero is rejected, so nearly singular matrices still
  // invert.
  double inv[16];
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
           m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
            m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
           m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] -
           m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] +
           m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] -
           m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] +
            m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] -
            m[8] * m[2] * m[5];
  const double determinant = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  if (determinant == 0.0) return false;
  for (int i = 0; i < 16; ++i) out[i] = inv[i] / determinant;
  return true;
}

}  // namespace

// Odd polynomial with s = x * x and p = 1 + s / 3 + ...; x = 0 gives 0, and x = pi / 4 (a fov of
// 90 degrees) gives about 1.
float projectionTan(float x) {
  const float s = x * x;
  const float p =
      1.0f + s * (0.3333314f +
                  s * (0.13339239f + s * (0.053374059f + s * (0.024565089f + s * (0.002900525f + s * 0.009516809f)))));
  return x * p;
}

void beginScene(Rainbows3D& state, float nearPlane, float farPlane, float fov) {
  // Without a rasterizer nothing in the state changes, not even sceneThisFrame.
  if (!prepareGlDrawing()) return;
  // Extensions are probed once per state, on the first scene that has a rasterizer.
  if (!state.extensionsProbed) {
    probeExtensions(state);
    state.extensionsProbed = true;
  }
  state.sceneThisFrame = true;
  glClear(GL_DEPTH_BUFFER_BIT);
  // The culling cone uses the true tangent: never narrower than the projection's own.
  state.viewCone = static_cast<float>(std::tan(std::min(fov + 5.0f, 89.0f) * kPi / 180.0f));
  state.nearPlane = nearPlane;
  state.farPlane = farPlane;
  state.cameraUp[0] = 0;
  state.cameraUp[1] = 1;
  state.cameraUp[2] = 0;

  int32_t viewport[4];
  rendererViewport(viewport);
  // A viewport without width or height falls back to the whole display, which also keeps the
  // aspect division below from dividing by zero.
  if (viewport[2] <= 0 || viewport[3] <= 0) {
    viewport[0] = viewport[1] = 0;
    viewport[2] = rendererScreenWidth();
    viewport[3] = rendererScreenHeight();
  }
  // The renderer's viewport y counts from the top of the display, GL's from the bottom. Example:
  // display height 600, viewport y 100 and height 200 give GL y = 600 - 100 - 200 = 300.
  glViewport(viewport[0], rendererScreenHeight() - viewport[1] - viewport[3], viewport[2], viewport[3]);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  const float aspect = static_cast<float>(viewport[2]) / static_cast<float>(viewport[3]);
  // fov is the full vertical angle in degrees, so fov * pi / 360 is the half angle in radians.
  // Example: fov 90 gives t = near, and the frustum spans plus or minus aspect * near
  // horizontally.
  if (fov > 0) {
    const float t = nearPlane * projectionTan(fov * kPi / 360.0f);
    glFrustum(-aspect * t, aspect * t, -t, t, nearPlane, farPlane);
  } else {
    // Parallel projection with half-height near * tan(|fov| / 2) * 100; fov -45 with near 1 gives
    // t of about 41.4. The cone is widened to tan(89 degrees) so that cone culling keeps nearly
    // everything.
    const float t = nearPlane * projectionTan(-fov * kPi / 360.0f) * 100.0f;
    glOrtho(-aspect * t, aspect * t, -t, t, nearPlane, farPlane);
    state.viewCone = static_cast<float>(std::tan(89.0 * 3.14159265358979 / 180.0));
  }
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // No texture is current at the start of a scene: the renderer's pair becomes (-1, -1) and
  // texturing is off.
  bindTextures(state, -1, -1, nullptr);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0);
  glColor4f(1, 1, 1, 1);
  glClearColor(0, 0, 0, 1);
  // All of these are off at every scene start, so fog and lights from an earlier frame must be set
  // again after beginScene.
  for (GLenum capability : {GL_FOG, GL_LINE_SMOOTH, GL_POINT_SMOOTH, GL_POLYGON_SMOOTH, GL_STENCIL_TEST,
                            GL_POLYGON_OFFSET_POINT, GL_AUTO_NORMAL, GL_NORMALIZE, GL_LIGHTING})
    glDisable(capability);
  glShadeModel(GL_SMOOTH);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_DITHER);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
  // cameraMatrix holds the identity until setCamera replaces it; drawAxes draws from it.
  glGetFloatv(GL_MODELVIEW_MATRIX, state.cameraMatrix);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);

  // GL_CULL_FACE was enabled above, but the scene starts with culling off, matching cullingMode 0.
  state.cullingMode = 0;
  glDisable(GL_CULL_FACE);
  state.texScrollU = state.texScrollV = 0;
  state.popAllTransforms();
  state.effectOn = false;
  state.wantNormals = false;
  // A mask of 0 matches GL_LIGHTING being disabled above; setLight relies on the mask to decide
  // when to switch lighting off.
  state.lightMask = 0;
}

void clearDepth(Rainbows3D&) {
  if (prepareGlDrawing()) glClear(GL_DEPTH_BUFFER_BIT);
}

void setCamera(Rainbows3D& state, const float eye[3], const float target[3]) {
  if (!prepareGlDrawing()) return;
  std::memcpy(state.cameraEye, eye, sizeof state.cameraEye);
  std::memcpy(state.cameraTarget, target, sizeof state.cameraTarget);
  // beginScene leaves the matrix mode at modelview, so the camera replaces any modelview
  // transforms already applied.
  glLoadIdentity();
  // z points from the target to the eye, because GL cameras look down -z. An eye equal to the
  // target leaves z at zero, which also zeroes x and y below.
  float z[3] = {eye[0] - target[0], eye[1] - target[1], eye[2] - target[2]};
  const float zLength = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
  if (zLength != 0.0f)
    for (float& c : z) c /= zLength;
  const float* up = state.cameraUp;
  // x = up cross z and y = z cross x. Example: default up (0, 1, 0) with the eye straight along +z
  // from the target gives z = (0, 0, 1), x = (1, 0, 0) and y = (0, 1, 0), an identity rotation. An
  // up vector parallel to z gives a zero x.
  float x[3] = {up[1] * z[2] - up[2] * z[1], up[2] * z[0] - up[0] * z[2], up[0] * z[1] - up[1] * z[0]};
  float y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
  for (float* v : {x, y}) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length != 0.0f)
      for (int i = 0; i < 3; ++i) v[i] /= length;
  }
  // Column-major storage puts x, y and z in the rows, so this transposed basis maps world axes
  // onto camera axes.
  const float rotation[16] = {x[0], y[0], z[0], 0, x[1], y[1], z[1], 0, x[2], y[2], z[2], 0, 0, 0, 0, 1};
  glMultMatrixf(rotation);
  glTranslatef(-eye[0], -eye[1], -eye[2]);
  // cameraMatrix is the view matrix alone, without any object transforms.
  glGetFloatv(GL_MODELVIEW_MATRIX, state.cameraMatrix);
  state.popAllTransforms();
  state.levels[0].reset();
}

// The mode picks only which winding counts as front. Which side is removed is left to glCullFace,
// which is not set here.
void applyCulling(int32_t mode) {
  if (mode == 0) {
    glDisable(GL_CULL_FACE);
  } else if (mode > 0) {
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
  }
}

void setCulling(Rainbows3D& state, int32_t mode) {
  // The mode is reduced to -1, 0 or 1 and stored even without a rasterizer, so drawSprite3D can
  // later restore the right mode.
  state.cullingMode = mode == 0 ? 0 : mode > 0 ? 1 : -1;
  if (prepareGlDrawing()) applyCulling(state.cullingMode);
}

void setFog(Rainbows3D& state, uint32_t colour, bool exponential, float a, float b) {
  if (!prepareGlDrawing()) return;
  // A colour of -1 in the commands wraps to this value.
  if (colour == 0xFFFFFFFFu) {
    glDisable(GL_FOG);
    return;
  }
  glEnable(GL_FOG);
  if (exponential) {
    glFogi(GL_FOG_MODE, GL_EXP);
    glFogf(GL_FOG_DENSITY, a);
  } else {
    // The planes used are those stored by the last beginScene.
    if (a == 0 && b == 0) {
      a = state.nearPlane;
      b = state.farPlane;
    }
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, a);
    glFogf(GL_FOG_END, b);
  }
  // The fourth (alpha) entry stays 0, since colourComponents fills only three.
  float fogColour[4] = {0, 0, 0, 0};
  colourComponents(colour, fogColour);
  glFogfv(GL_FOG_COLOR, fogColour);
}

void setLight(Rainbows3D& state, int32_t index, uint32_t colour, const float position[3], const float direction[3],
              float cutoff) {
  float rgb[3];
  colourComponents(colour, rgb);
  // A negative index only stores the effect light in the state, with no GL calls, even without a
  // rasterizer. -3 gives mode 3, -1 gives mode 1, and every other negative index gives mode 2;
  // cutoff 0 turns the effect light off.
  if (index < 0) {
    state.effectOn = cutoff != 0;
    std::memcpy(state.effectPosition, position, sizeof state.effectPosition);
    std::memcpy(state.effectColour, rgb, sizeof state.effectColour);
    state.effectMode = index == -3 ? 3 : index == -1 ? 1 : 2;
    return;
  }
  if (!prepareGlDrawing()) return;
  // The index is >= 0 here, so n is 0..7; index 9, for example, drives light 1.
  const int n = index % 8;
  const GLenum light = GL_LIGHT0 + static_cast<GLenum>(n);
  if (cutoff == 0) {
    glDisable(light);
    // Lighting as a whole goes off only when the last lit bit is cleared.
    state.lightMask = static_cast<uint8_t>(state.lightMask & ~(1u << n));
    if (state.lightMask == 0) glDisable(GL_LIGHTING);
    return;
  }
  glEnable(GL_LIGHTING);
  glEnable(light);
  state.lightMask = static_cast<uint8_t>(state.lightMask | (1u << n));
  glEnable(GL_COLOR_MATERIAL);
  // Vertex colours become the diffuse material, so lit geometry keeps its colours.
  glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
  const float diffuse[4] = {rgb[0], rgb[1], rgb[2], 1};
  const float noSpecular[4] = {0, 0, 0, 1};
  const bool allZero = position[0] == 0 && position[1] == 0 && position[2] == 0 && direction[0] == 0 &&
                       direction[1] == 0 && direction[2] == 0;
  // This unit copy feeds the spot direction and the debug line; a near-zero direction stays as it
  // was given.
  float unitDirection[3] = {direction[0], direction[1], direction[2]};
  normaliseGuarded(unitDirection);
  if (allZero) {
    // A w of 0 makes this a directional light from +z, loaded under the identity so that it is
    // fixed to the camera rather than the world.
    const float headlight[4] = {0, 0, 1, 0};
    glPushMatrix();
    glLoadIdentity();
    glLightfv(light, GL_POSITION, headlight);
    glPopMatrix();
    glLightfv(light, GL_DIFFUSE, diffuse);
    glLightfv(light, GL_SPECULAR, noSpecular);
    glLightf(light, GL_SPOT_CUTOFF, 180);
    return;
  }
  if (cutoff == 180) {
    // GL's directional position is the direction towards the light, hence the negation. GL
    // transforms it by the current modelview, so it is given in the frame current at this call.
    float towards[4] = {-direction[0], -direction[1], -direction[2], 0};
    normaliseGuarded(towards);
    glLightf(light, GL_SPOT_CUTOFF, 180);
    glLightfv(light, GL_POSITION, towards);
    glLightfv(light, GL_DIFFUSE, diffuse);
    glLightfv(light, GL_SPECULAR, noSpecular);
  } else {
    const float at[4] = {position[0], position[1], position[2], 1};
    // GL accepts spot cutoffs of 0..90 or exactly 180, so 90..180 becomes 180, a point light with
    // no spot direction. Only this case has specular equal to diffuse.
    glLightf(light, GL_SPOT_CUTOFF, cutoff > 90 ? 180 : cutoff);
    glLightfv(light, GL_POSITION, at);
    if (cutoff <= 90) glLightfv(light, GL_SPOT_DIRECTION, unitDirection);
    glLightfv(light, GL_DIFFUSE, diffuse);
    glLightfv(light, GL_SPECULAR, diffuse);
  }
  // In debug mode the light's position is marked, and a spot light gets a 500-unit line along its
  // direction.
  if (state.debugMode) {
    drawPoint3D(state, position, 40, 0x80C8FF);
    if (cutoff != 180 && cutoff <= 90) {
      const float end[3] = {position[0] + 500 * unitDirection[0], position[1] + 500 * unitDirection[1],
                            position[2] + 500 * unitDirection[2]};
      drawLine3D(state, position, end, 3, 0x6CAAE1);
    }
  }
}

uint32_t textureFromPixels(const uint16_t* pixels, int32_t width, int32_t height) {
  if (pixels == nullptr || width <= 0 || height <= 0 || !prepareGlDrawing()) return 0;
  // Texel row 0 is handed to GL last, so that t = 0 is the picture's bottom edge: the drawing
  // commands put t = 0 at the bottom of what they draw.
  // Without memory for the texels there is no texture (name 0), as without a picture.
  std::unique_ptr<uint16_t[]> texels(new (std::nothrow) uint16_t[static_cast<size_t>(kTextureSize) * kTextureSize]);
  if (texels == nullptr) return 0;
  // rowSum steps by height, so texel row i reads source row i * height / 256, which is always
  // below height. Example: height 64 repeats each source row four times, and height 512 reads
  // every second row. Columns work the same way with width.
  int64_t rowSum = 0;
  for (int32_t i = 0; i < kTextureSize; ++i, rowSum += height) {
    const uint16_t* source = pixels + static_cast<size_t>(rowSum / kTextureSize) * static_cast<size_t>(width);
    uint16_t* target = texels.get() + static_cast<size_t>(kTextureSize - 1 - i) * kTextureSize;
    int64_t columnSum = 0;
    for (int32_t j = 0; j < kTextureSize; ++j, columnSum += width) target[j] = source[columnSum / kTextureSize];
  }
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // Texels are two bytes each, so 256-texel rows are 512 bytes and alignment 2 always fits.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
  // GL copies the texels here, so freeing them on return is fine. The new texture is left bound.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, kTextureSize, kTextureSize, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, texels.get());
  return name;
}

uint32_t textureFromPictureFile(const char* path) {
  uint32_t name = 0;
  // The captureless lambda converts to the plain function pointer. When the file cannot be loaded
  // the callback never runs and name stays 0.
  withPictureFile(
      path,
      [](const SpritePixels& picture, void* out) {
        *static_cast<uint32_t*>(out) = textureFromPixels(picture.pixels, picture.width, picture.height);
      },
      &name);
  return name;
}

// The cached name is returned first. A failed creation stores nothing, so the next call tries
// again.
uint32_t spriteTexture(int32_t n) {
  if (const uint32_t existing = spriteTextureName(n); existing != 0) return existing;
  const SpritePixels sprite = spritePixels(n);
  const uint32_t name = textureFromPixels(sprite.pixels, sprite.width, sprite.height);
  if (name != 0) setSpriteTextureName(n, name);
  return name;
}

void bindTextures(Rainbows3D&, int32_t a, int32_t b, const std::vector<uint32_t>* list) {
  if (!prepareGlDrawing()) return;
  // The pair is recorded even when a is negative, so drawSprite3D can restore exactly what was
  // current.
  setCurrentTexturePair(a, b);
  uint32_t name = 0;
  if (a >= 0) {
    // Sprite a gets its own texture even when a list supplies the name that is bound.
    if (spriteTextureName(a) == 0) spriteTexture(a);
    if (list != nullptr) {
      // An index beyond the list gives name 0.
      name = static_cast<size_t>(a) < list->size() ? (*list)[static_cast<size_t>(a)] : 0;
    } else {
      name = spriteTextureName(a);
    }
  }
  if (a < 0 || name == 0) {
    // A sprite without pixels or a texture number beyond the list draws untextured.
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_COLOR_MATERIAL);
    return;
  }
  glBindTexture(GL_TEXTURE_2D, name);
  glEnable(GL_TEXTURE_2D);
}

void drawLine3D(Rainbows3D&, const float from[3], const float to[3], float width, uint32_t colour) {
  if (prepareGlDrawing()) drawMark(GL_LINES, GL_LINE_SMOOTH, from, to, width, colour);
}

void drawPoint3D(Rainbows3D&, const float at[3], float size, uint32_t colour) {
  if (prepareGlDrawing()) drawMark(GL_POINTS, GL_POINT_SMOOTH, at, nullptr, size, colour);
}

void drawAxes(Rainbows3D& state, float x, float y, float z) {
  if (!prepareGlDrawing()) return;
  // Each strip runs from the origin to the tip, then traces two arrowhead wings, one in each of
  // two planes, each returning to the tip.
  static const float kArrows[3][8][3] = {
      {{0, 0, 0},
       {1, 0, 0},
       {0.75f, 0.25f, 0},
       {0.75f, -0.25f, 0},
       {1, 0, 0},
       {0.75f, 0, 0.25f},
       {0.75f, 0, -0.25f},
       {1, 0, 0}},
      {{0, 0, 0},
       {0, 1, 0},
       {0, 0.75f, 0.25f},
       {0, 0.75f, -0.25f},
       {0, 1, 0},
       {0.25f, 0.75f, 0},
       {-0.25f, 0.75f, 0},
       {0, 1, 0}},
      {{0, 0, 0},
       {0, 0, 1},
       {0.25f, 0, 0.75f},
       {-0.25f, 0, 0.75f},
       {0, 0, 1},
       {0, 0.25f, 0.75f},
       {0, -0.25f, 0.75f},
       {0, 0, 1}},
  };
  glPushMatrix();
  // The camera matrix is loaded so that the axes ignore object transforms. Scaling by 20 makes
  // each arrow 20 units long with its head 5 units back; x is red, y green and z blue.
  glLoadMatrixf(state.cameraMatrix);
  glTranslatef(x, y, z);
  glScalef(20, 20, 20);
  for (int axis = 0; axis < 3; ++axis) {
    glColor3f(axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f);
    glBegin(GL_LINE_STRIP);
    for (const auto& point : kArrows[axis]) glVertex3fv(point);
    glEnd();
  }
  glPopMatrix();
}

void drawSprite3D(Rainbows3D& state, int32_t sprite, float x, float y, float z, float scale) {
  if (!prepareGlDrawing()) return;
  // The quad is drawn with mode -1, and state.cullingMode is applied again at the end.
  applyCulling(-1);
  float m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  const SpriteSizes sizes = spriteSizes(sprite);
  // The first two rows of the modelview's rotation are the camera's x and y axes in current object
  // coordinates, so the quad faces the camera.
  const float right[3] = {m[0], m[4], m[8]};
  const float up[3] = {m[1], m[5], m[9]};
  // Whole pixels first: the quarter width and half height are taken in integers.
  const int32_t quarterWidth = sizes.width / 4;
  const int32_t halfHeight = sizes.height / 2;
  // Example: a 64 x 32 sprite at scale 1 gives hw = 16 and hh = 16, a quad 32 wide and 16 tall,
  // which is half the sprite's width.
  const float hw = static_cast<float>(quarterWidth) * scale;
  const float hh = static_cast<float>(halfHeight) * scale;
  float p0[3], p1[3], p2[3], p3[3];
  for (int i = 0; i < 3; ++i) {
    const float at = i == 0 ? x : i == 1 ? y : z;
    p0[i] = at - hw * right[i];
    p1[i] = at + hw * right[i];
    p2[i] = p1[i] + hh * up[i];
    p3[i] = p0[i] + hh * up[i];
  }
  // u and v are the share of texture coordinates the sprite's nominal size covers.
  const float u = static_cast<float>(sizes.width) / static_cast<float>(sizes.texWidth);
  const float v = static_cast<float>(sizes.height) / static_cast<float>(sizes.texHeight);
  // The previous pair is saved and rebound afterwards, so drawing a sprite leaves the caller's
  // texture unchanged.
  int32_t previousA, previousB;
  currentTexturePair(previousA, previousB);
  bindTextures(state, sprite, -1, nullptr);
  glBegin(GL_TRIANGLE_FAN);
  glTexCoord2f(0, 0);
  glVertex3fv(p0);
  glTexCoord2f(u, 0);
  glVertex3fv(p1);
  glTexCoord2f(u, v);
  glVertex3fv(p2);
  glTexCoord2f(0, v);
  glVertex3fv(p3);
  glEnd();
  bindTextures(state, previousA, previousB, nullptr);
  applyCulling(state.cullingMode);
}

bool project3D(const float in[3], double out[3]) {
  if (!prepareGlDrawing()) return false;
  double modelview[16], projection[16];
  GLint viewport[4];
  readMatrices(modelview, projection, viewport);
  double combined[16];
  multiply(projection, modelview, combined);
  const double point[4] = {in[0], in[1], in[2], 1};
  double clip[4];
  transform(combined, point, clip);
  // With w of 0 nothing is written to out.
  if (clip[3] == 0.0) return false;
  const double nx = clip[0] / clip[3], ny = clip[1] / clip[3], nz = clip[2] / clip[3];
  // Standard viewport mapping, then y is flipped to count from the top. Example: viewport (0, 0,
  // 800, 600) with normalised y = 1 gives 600 - 600 = 0, the top row. Depth maps -1..1 to 0..1.
  out[0] = viewport[0] + (nx + 1) * viewport[2] / 2;
  out[1] = viewport[3] - (viewport[1] + (ny + 1) * viewport[3] / 2);
  out[2] = (nz + 1) / 2;
  return true;
}

bool unproject3D(const double in[3], double out[3]) {
  if (!prepareGlDrawing()) return false;
  double modelview[16], projection[16], combined[16], inverse[16];
  GLint viewport[4];
  readMatrices(modelview, projection, viewport);
  multiply(projection, modelview, combined);
  // Zero viewport sizes are rejected too, since they are divisors below.
  if (!invert(combined, inverse) || viewport[2] == 0 || viewport[3] == 0) return false;
  const double windowY = rendererScreenHeight() - 1 - in[1];
  // Window coordinates become normalised -1..1 coordinates before the inverse is applied; depth
  // 0..1 becomes -1..1.
  const double point[4] = {(in[0] - viewport[0]) / viewport[2] * 2 - 1, (windowY - viewport[1]) / viewport[3] * 2 - 1,
                           in[2] * 2 - 1, 1};
  double result[4];
  transform(inverse, point, result);
  if (result[3] == 0.0) return false;
  for (int i = 0; i < 3; ++i) out[i] = result[i] / result[3];
  return true;
}

void probeExtensions(Rainbows3D& state) {
  const char* extensions = glExtensionString();
  // A plain substring search of the extension string.
  state.hasMultitexture = std::strstr(extensions, "GL_ARB_multitexture") != nullptr;
  state.hasFragmentProgram = std::strstr(extensions, "GL_ARB_fragment_program") != nullptr;
}
