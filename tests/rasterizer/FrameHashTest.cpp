// The same scenes give the same frames on every target: a table of scenes drawn through the GL
// entry points into a 320 x 240 frame, each frame's hash checked against the hashes kept in
// expected/frame_hashes.txt. The desktop build and the handheld build (under emulation) check the
// same file, so a frame that differs between them fails on one of them.
//
// RASTERIZER_WRITE_HASHES=FILE writes the hashes this target computes to FILE instead (to renew the
// file after an intended change of the pictures).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "rasterizer/Gl.h"
#include "rasterizer/Rasterizer.h"

namespace {

// Draws each scene of the table into the fixture's colour and depth frame, hashes the colour
// pixels byte by byte, and compares the hash, printed as 16 hex digits, with the entry under the
// scene's name in the expected file. Scenes share helpers: a 4:3 perspective projection, common
// depth, alpha and shading state, one cube built from a static vertex array, a light and a checker
// texture. With RASTERIZER_WRITE_HASHES set, each hash is appended to that file and the comparison
// is skipped.
constexpr int kWidth = 320, kHeight = 240;

struct Scene {
  const char* name;
  void (*draw)();
};

// A perspective projection; tangent is that of half the view angle, given as a number so that no
// library function enters the picture.
void perspective(float tangent, float nearPlane, float farPlane) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The right edge is 4/3 of the top, matching 320 by 240; near 0.5 with tangent 0.5 gives top
  // 0.25 and right about 0.333.
  const float top = nearPlane * tangent;
  glFrustum(-top * 4 / 3, top * 4 / 3, -top, top, nearPlane, farPlane);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// A cube of 12 triangles from vertex arrays, with colours and normals per vertex.
void drawCube(bool colours, bool normals, bool textured) {
  // Built on the first call only and reused by every later scene in the same process.
  static std::vector<float> data;
  if (data.empty()) {
    // Each triple names the face's normal axis and its two in-face axes; faces come in pairs on
    // one axis, the even one on the plus side and the odd one on the minus side.
    const int faces[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (int f = 0; f < 6; ++f) {
      const float sign = (f % 2) == 0 ? 1.0f : -1.0f;
      const int n = faces[f][0], u = faces[f][1], v = faces[f][2];
      // Two triangles covering the square from (-1, -1) to (1, 1).
      const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
      for (int k = 0; k < 6; ++k) {
        float p[3] = {}, normal[3] = {};
        p[n] = sign;
        p[u] = corners[k][0] * sign;
        p[v] = corners[k][1];
        normal[n] = sign;
        // position, normal, colour, texture coordinates: 11 floats
        data.insert(data.end(), {p[0] * 0.7f, p[1] * 0.7f, p[2] * 0.7f, normal[0], normal[1], normal[2],
                                 0.2f + 0.13f * static_cast<float>(f), 1.0f - 0.1f * static_cast<float>(k),
                                 0.5f + 0.08f * static_cast<float>(f + k), (corners[k][0] + 1) * 0.75f,
                                 (corners[k][1] + 1) * 0.75f});
      }
    }
  }
  const GLsizei stride = 11 * sizeof(float);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, stride, data.data());
  if (normals) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, stride, data.data() + 3);
  }
  if (colours) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(3, GL_FLOAT, stride, data.data() + 6);
  }
  if (textured) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, stride, data.data() + 9);
  }
  // 6 faces times 6 corners gives 36 vertices, 396 floats, 12 triangles.
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(data.size() / 11));
  // All four arrays are disabled whatever was enabled, so the next scene starts with none on.
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void sceneDefaults() {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_ALPHA_TEST);
  // Alpha test greater than 0 drops only fragments with zero alpha.
  glAlphaFunc(GL_GREATER, 0);
  glEnable(GL_COLOR_MATERIAL);
  glShadeModel(GL_SMOOTH);
}

void placeCube() {
  glTranslatef(0.2f, -0.1f, -3.2f);
  glRotatef(33, 1, 0.4f, 0);
  glRotatef(-21.5f, 0, 1, 0.2f);
}

void lightUp(bool pointLight) {
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
  const float direction[4] = {0.3f, 0.6f, 0.74f, 0};
  const float point[4] = {1.5f, 1.0f, 0.5f, 1};
  const float white[4] = {1, 1, 1, 1}, none[4] = {0, 0, 0, 1};
  // w 0 makes a directional light, w 1 a point light; only the point light gets a specular term.
  glLightfv(GL_LIGHT0, GL_POSITION, pointLight ? point : direction);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
  glLightfv(GL_LIGHT0, GL_SPECULAR, pointLight ? white : none);
  // A cutoff of 180 means no spot cone.
  if (pointLight) glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 180);
}

GLuint checkerTexture() {
  std::vector<uint16_t> texels(256 * 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) texels[y * 256 + x] = ((x / 32 + y / 32) % 2) != 0 ? 0xF800 : 0x07FF;
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 256, 256, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, texels.data());
  return name;
}

std::vector<Scene> scenes() {
  return {
      {"LitSmoothCube",
       [] {
         perspective(0.46630766f, 0.5f, 50);
         sceneDefaults();
         lightUp(false);
         placeCube();
         drawCube(true, true, false);
       }},
      {"PointLitCubeCulled",
       [] {
         perspective(0.46630766f, 0.5f, 50);
         sceneDefaults();
         glEnable(GL_CULL_FACE);
         // Culling is on with clockwise winding as front, so the culled faces differ from the
         // default.
         glFrontFace(GL_CW);
         lightUp(true);
         placeCube();
         drawCube(true, true, false);
       }},
      {"UnlitFlatCube",
       [] {
         perspective(0.46630766f, 0.5f, 50);
         sceneDefaults();
         glShadeModel(GL_FLAT);
         placeCube();
         drawCube(true, false, false);
       }},
      {"TexturedCubeNearPlane",
       [] {
         // A wider view and a cube 1.1 units away: turned 40 degrees about y, it reaches to about
         // z -0.11, past the near plane at -0.5, so near-plane clipping is exercised.
         perspective(0.70020754f, 0.5f, 50);
         sceneDefaults();
         checkerTexture();
         glEnable(GL_TEXTURE_2D);
         glTranslatef(0, 0, -1.1f);
         glRotatef(40, 0, 1, 0);
         drawCube(true, false, true);
       }},
      {"LinesPointsAndFan",
       [] {
         perspective(0.46630766f, 0.5f, 50);
         sceneDefaults();
         glTranslatef(0, 0, -4);
         glColor3f(1, 0.5f, 0.25f);
         glLineWidth(3);
         glBegin(GL_LINE_LOOP);
         // Seven vertices stepping 0.9 in x from -2.5, y cycling 1.3, 0.5, -0.3, and z falling 0.2
         // each; the loop closes back to the first.
         for (int i = 0; i < 7; ++i) {
           float s, c;
           s = static_cast<float>(i) * 0.9f - 2.5f;
           c = 1.3f - static_cast<float>(i % 3) * 0.8f;
           glVertex3f(s, c, static_cast<float>(i) * -0.2f);
         }
         glEnd();
         glLineWidth(1);
         glPointSize(4);
         glBegin(GL_POINTS);
         glColor4f(0.2f, 1, 0.3f, 1);
         glVertex3f(-1, -1, 0);
         glVertex3f(1.2f, -0.8f, 0.5f);
         glEnd();
         glPointSize(1);
         // Four vertices make two triangles that share the white vertex at the origin, with
         // colours blended under smooth shading.
         glBegin(GL_TRIANGLE_FAN);
         glColor3f(1, 1, 1);
         glVertex2f(0, 0);
         glColor3f(1, 0, 0);
         glVertex2f(1, 0);
         glColor3f(0, 1, 0);
         glVertex2f(0.7f, 0.9f);
         glColor3f(0, 0, 1);
         glVertex2f(-0.4f, 1.1f);
         glEnd();
       }},
  };
}

// Each pixel is fed low byte first, so the hash does not depend on the target's byte order.
uint64_t fnv1a(const std::vector<uint16_t>& pixels) {
  uint64_t hash = 1469598103934665603ULL;
  for (uint16_t p : pixels)
    for (int shift = 0; shift < 16; shift += 8) {
      hash ^= static_cast<uint8_t>(p >> shift);
      hash *= 1099511628211ULL;
    }
  return hash;
}

std::map<std::string, std::string> expectedHashes() {
  std::map<std::string, std::string> hashes;
  std::ifstream file(std::string(RASTERIZER_TEST_DIR) + "/expected/frame_hashes.txt");
  std::string name, hash;
  while (file >> name >> hash) hashes[name] = hash;
  return hashes;
}

class FrameHash : public testing::TestWithParam<Scene> {
 protected:
  void SetUp() override {
    attachRasterizerFrame(colour.data(), depth.data(), kWidth, kHeight);
    resetRasterizer();
    glClearColor(0.1f, 0.1f, 0.2f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  void TearDown() override {
    resetRasterizer();
    attachRasterizerFrame(nullptr, nullptr, 0, 0);
  }
  std::vector<uint16_t> colour = std::vector<uint16_t>(kWidth * kHeight);
  std::vector<uint16_t> depth = std::vector<uint16_t>(kWidth * kHeight);
};

TEST_P(FrameHash, FrameIsTheSameOnEveryTarget) {
  GetParam().draw();
  char hash[32];
  // Zero-padded lowercase hex, so it compares as a string with the file's entries.
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(colour)));
  int drawn = 0;
  // Pixel 0 is taken as the background.
  for (uint16_t p : colour) drawn += p != colour[0];
  EXPECT_GT(drawn, 500) << "the scene draws";
  if (const char* out = std::getenv("RASTERIZER_WRITE_HASHES")) {
    // Appends, so a file left from an earlier run keeps its old lines.
    std::ofstream(out, std::ios::app) << GetParam().name << " " << hash << "\n";
    return;
  }
  const auto expected = expectedHashes();
  const auto it = expected.find(GetParam().name);
  ASSERT_NE(it, expected.end()) << "no expected hash; this target gives " << hash;
  EXPECT_EQ(it->second, hash);
}

INSTANTIATE_TEST_SUITE_P(Scenes, FrameHash, testing::ValuesIn(scenes()),
                         [](const testing::TestParamInfo<Scene>& info) { return std::string(info.param.name); });

}  // namespace
