// 3D text.
#include "gfx3d/Text3D.h"

#include <cstring>

#include "gfx3d/GlTarget.h"
#include "gfx3d/Rainbows3D.h"
#include "gfx3d/RendererAccess.h"
#include "gfx3d/Scene.h"
#include "rasterizer/Gl.h"

namespace {

// Feeds one glyph to the open GL_QUADS batch. Corner 0 gets (s0, t0), and the far texture edges
// are s0 + cellU and t0 + cellV, so the cell's lower texture edge maps to corners 0 and 1.
void emitQuad(const GlyphQuad& quad, void*) {
  const float s1 = quad.s0 + quad.cellU, t1 = quad.t0 + quad.cellV;
  glTexCoord2f(quad.s0, quad.t0);
  glVertex3fv(quad.corners[0]);
  glTexCoord2f(s1, quad.t0);
  glVertex3fv(quad.corners[1]);
  glTexCoord2f(s1, t1);
  glVertex3fv(quad.corners[2]);
  glTexCoord2f(quad.s0, t1);
  glVertex3fv(quad.corners[3]);
}

// Binds the sheet of the current font (font 2 uses slot 65522) and lays out every glyph inside one
// glBegin/glEnd pair, so the whole string is a single quad batch.
void drawSceneForm(Rainbows3D& state, const char* text, const float at[3], float size, const float m[16]) {
  const int32_t sheet = kFontSheetSlotBase + currentFontNumber();
  bindTextures(state, sheet, -1, nullptr);
  const SpriteSizes sizes = spriteSizes(sheet);
  glBegin(GL_QUADS);
  layoutText3D(text, at, size, m, sizes.texWidth, sizes.texHeight, sizes.width, sizes.height, emitQuad, nullptr);
  glEnd();
}

void drawScreenForm(const char* text, const float at[3], const float m[16]) {
  float projection[16];
  GLint viewport[4];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  float e[4], c[4];
  // Multiplies (at, 1) by the column-major modelview to get eye coordinates, then by the
  // projection to get clip coordinates.
  for (int row = 0; row < 4; ++row) e[row] = m[row] * at[0] + m[4 + row] * at[1] + m[8 + row] * at[2] + m[12 + row];
  for (int row = 0; row < 4; ++row)
    c[row] =
        projection[row] * e[0] + projection[4 + row] * e[1] + projection[8 + row] * e[2] + projection[12 + row] * e[3];
  // A clip w of 0 has no finite window position, so nothing is printed.
  if (c[3] == 0.0f) return;
  const float ndcX = c[0] / c[3], ndcY = c[1] / c[3];
  // Window y is measured from the viewport's top. With viewport (0, 0, 640, 480), ndcY 0 gives 480
  // - 240 = 240, and ndcY 1 gives 0.
  const float windowX = static_cast<float>(viewport[0]) + (ndcX + 1) * static_cast<float>(viewport[2]) * 0.5f;
  const float windowY = static_cast<float>(viewport[3]) -
                        (static_cast<float>(viewport[1]) + (ndcY + 1) * static_cast<float>(viewport[3]) * 0.5f);

  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, rendererScreenWidth(), -rendererScreenHeight(), 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();

  const int32_t font = currentFontNumber();
  const SpriteSizes sizes = spriteSizes(kFontSheetSlotBase + font);
  // These cell sizes assume 16 columns and 8 rows.
  const float cellW = static_cast<float>(sizes.width >> 4);
  const float cellH = static_cast<float>(sizes.height >> 3);
  const float n = static_cast<float>(std::strlen(text));
  // Centres the string on the point. For example, 10 characters with cellW 8 start 40 pixels left
  // of windowX.
  const float x = (n * cellW) * -0.5f + windowX - static_cast<float>(viewport[0]);
  const float y = windowY - cellH + static_cast<float>(viewport[1]);
  const auto truncated = [](float v) {
    // NaN becomes 0. Values clamp to ±2147483520, the largest float below 2^31, so the conversion
    // cannot overflow; others truncate toward zero.
    return v != v ? 0 : v >= 2147483520.0f ? 2147483520 : v <= -2147483520.0f ? -2147483520 : static_cast<int32_t>(v);
  };
  // The 2D layer draws into the same BackBuffer as GL.
  printTextAt(font, text, truncated(x), truncated(y));

  // Pops both matrices pushed above, leaving the caller's projection and modelview as they were.
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

}  // namespace

void layoutText3D(const char* text, const float at[3], float size, const float m[16], int32_t texWidth,
                  int32_t texHeight, int32_t width, int32_t height, void (*emit)(const GlyphQuad&, void*),
                  void* context) {
  // This is the fraction of the texture's width taken by one of 16 columns. A 256-wide sprite on a
  // 256-wide texture gives 1/16.
  const float cellU = static_cast<float>(width) / static_cast<float>(texWidth) / 16.0f;
  const float cellW = static_cast<float>(width >> 4);
  // A sheet at least as wide as tall holds 128 glyphs in 8 rows, and a taller one holds 256 in 16.
  // Character codes wrap modulo that count.
  const bool wide = width >= height;
  const int glyphs = wide ? 128 : 256;
  const int rows = wide ? 8 : 16;
  const float cellV = static_cast<float>(height) / static_cast<float>(texHeight) / static_cast<float>(rows);
  // Size 1 makes a glyph as many world units wide as its cell has pixels. A negative size flips
  // right and up.
  const float k = size * cellW;
  // The first two rows of the modelview's rotation are the camera's right and up axes in world
  // terms, so the quads face the viewer.
  const float right[3] = {k * m[0], k * m[4], k * m[8]};
  const float up[3] = {k * m[1], k * m[5], k * m[9]};
  const float half = static_cast<float>(std::strlen(text)) / 2.0f;
  GlyphQuad quad;
  for (int i = 0; i < 3; ++i) {
    // The +up and -up cancel, leaving corner 0 at at minus half the string's width along right.
    quad.corners[0][i] = ((at[i] + up[i]) - half * right[i]) - up[i];
    quad.corners[1][i] = quad.corners[0][i] + right[i];
    quad.corners[2][i] = quad.corners[1][i] + up[i];
    quad.corners[3][i] = quad.corners[2][i] - right[i];
  }
  quad.cellU = cellU;
  quad.cellV = cellV;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    const int g = *p % glyphs;
    quad.s0 = static_cast<float>(g % 16) * cellU;
    const int row = rows - 1 - g / 16;  // sixteen glyphs a row; t counts up from the texture's foot
    quad.t0 = static_cast<float>(row) * cellV;
    emit(quad, context);
    // Slides all four corners one cell to the right for the next glyph.
    for (auto& corner : quad.corners)
      for (int i = 0; i < 3; ++i) corner[i] += right[i];
  }
}

void drawText3D(Rainbows3D& state, const char* text, float x, float y, float z, float size) {
  if (!prepareGlDrawing()) return;
  // Culling is switched off so the quads show whichever way they wind, then restored only if it
  // was on.
  const bool culling = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
  if (culling) glDisable(GL_CULL_FACE);
  float m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  const float at[3] = {x, y, z};
  // Only size 0 takes the screen form; any other size, negative included, takes the scene form.
  if (size != 0) {
    drawSceneForm(state, text, at, size, m);
  } else {
    drawScreenForm(text, at, m);
  }
  if (culling) {
    // prepareGlDrawing runs again before culling is re-enabled; its result is not checked here.
    prepareGlDrawing();
    glEnable(GL_CULL_FACE);
  }
}
