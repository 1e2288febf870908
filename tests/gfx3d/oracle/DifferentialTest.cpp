// The engine's rasterizer against OSMesa: a table of scenes, each drawn once through the 3D layer
// with every GL call going to both, and the two frames compared.
//
// Tolerance, per pixel:
// - Colour: each channel within 2 steps of its 5 or 6 bits. Both round the same lighting and
//   interpolation to 16-bit pixels, but at different points and precisions (OSMesa interpolates
//   colour with perspective correction in floating point, ours linearly in 16.16 fixed point, and
//   each rounds to the nearest level), so a channel may land one level apart, two where the
//   perspective term adds on a near, slanted face.
// - Edges: a pixel beyond the colour tolerance must be an edge pixel in one of the frames (a
//   neighbour there differs beyond the tolerance: a polygon, line or texel boundary). Which pixels
//   an edge covers depends on the rasterization rules: ours snaps vertices to 1/16 pixel and owns
//   pixel centres on top and left edges; OSMesa has its own snapping, wide-line and point rules.
//   At most 6% of a frame's edge pixels may differ so; no pixel inside a surface may.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "../Gfx3dTestSupport.h"
#include "../SceneFixture.h"
#include "OsMesaOracle.h"
#include "commands/gfx2d/PrimitiveCommands.h"
#include "gfx3d/Mesh.h"
#include "gfx3d/ModelFile.h"
#include "commands/gfx3d/ObjectCommands.h"
#include "commands/gfx3d/SceneCommands.h"
#include "rasterizer/Gl.h"

namespace {

constexpr int32_t kCubeSlot = 7, kModelSlot = 8, kTextureSprite = 1;
constexpr int kColourTolerance = 2;
constexpr double kEdgeShare = 0.06;

struct Face {
  float n[3], u[3], v[3];
};

// A cube of six strips with the given colour per face (white for all when plain).
void buildCube(int32_t slot, float half, bool colourful) {
  const Face faces[6] = {
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
  };
  const uint32_t colours[6] = {0x2040E0, 0x20E040, 0xE04020, 0xE0E020, 0x20E0E0, 0xE020E0};
  const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
  cmdSetEffectVariant(1);
  cmdStartObject(slot);
  for (int f = 0; f < 6; ++f) {
    cmdNewStrip();
    int corner = 0;
    for (const auto& c : corners) {
      float p[3];
      for (int i = 0; i < 3; ++i) p[i] = half * (faces[f].n[i] + c[0] * faces[f].u[i] + c[1] * faces[f].v[i]);
      // Colourful faces shade from corner to corner.
      const uint32_t colour = colourful ? colours[(f + corner++) % 6] : 0xFFFFFF;
      cmdAddVertex(p[0], p[1], p[2], (c[0] + 1) / 2, (1 - c[1]) / 2, colour);
    }
  }
  cmdEndObject();
}

// A text model: a four-sided pyramid with coloured faces and given normals, base as a square face.
std::string pyramidText() {
  return "DDDA 1.1 4 0 0 1 0 1 1 0 1 "
         "5 "
         "255 40 40 3 0 0 1 1 4 2 "
         "40 255 40 3 1 0 2 1 4 2 "
         "40 40 255 3 2 0 3 1 4 2 "
         "255 255 40 3 3 0 0 1 4 2 "
         "200 200 200 4 0 0 3 1 2 2 1 3 "
         "1 5 "
         "-1 0 -1 -0.6 0.4 -0.6 "
         "1 0 -1 0.6 0.4 -0.6 "
         "1 0 1 0.6 0.4 0.6 "
         "-1 0 1 -0.6 0.4 0.6 "
         "0 1.5 0 0 1 0";
}

// A binary model: one strip of a bent band with palette colours and normals from the table.
std::string bandBinary() {
  Bytes b;
  b.u32(kModelMagic).f64(1.02).i32(1).i32(4).i32(0);
  b.u32(kMarkerStrip).u32(0x0000FF).u32(0x00FF00).u32(0xFF8000);
  b.i32(13).f32(0).f32(0).f32(0).f32(0.01f).f32(0.01f).f32(0.01f);
  b.record(0, 0, 0, 0, 0);
  for (int k = 0; k < 12; ++k) {
    const uint8_t x = static_cast<uint8_t>(k / 2 * 40);
    const uint8_t y = static_cast<uint8_t>((k % 2) * 120);
    const uint8_t z = static_cast<uint8_t>(k / 2 % 2 == 0 ? 0 : 80);
    b.record(x, y, z, static_cast<uint8_t>(k * 13 % 162), static_cast<uint8_t>(1 + k % 3));
  }
  return b.data;
}

class Differential;
struct SceneCase {
  const char* name;
  void (*draw)(Differential& test);
};

class Differential : public SceneFixture, public testing::WithParamInterface<SceneCase> {
 public:
  void SetUp() override {
    SceneFixture::SetUp();
    if (HasFatalFailure()) return;
    std::string why;
    ASSERT_TRUE(osMesaOracle().start(screen.screenWidth, screen.screenHeight, why)) << why;
    osMesaOracle().setActive(true);
    makeSprite(kTextureSprite, 16, 16,
               [](int32_t x, int32_t y) -> uint16_t { return ((x / 4 + y / 4) % 2) != 0 ? 0xF800 : 0xFFE0; });
    // Both start from a black frame, cleared depth and GL's initial state.
    cmdFillRect(0, 0, screen.screenWidth - 1, screen.screenHeight - 1, 0);
    OracleGl& gl = osMesaOracle().gl;
    gl.glClearColor(0, 0, 0, 1);
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  void TearDown() override {
    osMesaOracle().setActive(false);
    SceneFixture::TearDown();
  }

  TempDirectory dir;
};

void lookAtCube(bool textured, bool light) {
  cmdBeginScene3D(0.5, 50, 40);
  cmdSetCamera(1.6, 1.3, 2.4, 0, 0, 0);
  if (light) cmdSetLight(0, 0xFFFFFF, 0, 0, 0, -0.5, -1, -0.7, 180);
  cmdSetTexture3D(textured ? kTextureSprite : -1, -1);
}

std::vector<SceneCase> scenes() {
  return {
      {"LitSmooth",
       [](Differential&) {
         buildCube(kCubeSlot, 0.6f, true);
         lookAtCube(false, true);
         cmdDrawObjectFrame(kCubeSlot, 0);
       }},
      {"UnlitSmooth",
       [](Differential&) {
         buildCube(kCubeSlot, 0.6f, true);
         lookAtCube(false, false);
         cmdRotate(30, 0, 1, 0);
         cmdDrawObjectFrame(kCubeSlot, 0);
       }},
      {"UnlitFlat",
       [](Differential&) {
         buildCube(kCubeSlot, 0.6f, true);
         lookAtCube(false, false);
         glShadeModel(GL_FLAT);
         cmdDrawObjectFrame(kCubeSlot, 0);
       }},
      {"LitTextured",
       [](Differential&) {
         buildCube(kCubeSlot, 0.6f, false);
         lookAtCube(true, true);
         cmdDrawObjectFrame(kCubeSlot, 0);
       }},
      {"TexturedNearAndSlanted",
       [](Differential&) {
         buildCube(kCubeSlot, 2.0f, false);
         cmdBeginScene3D(0.5, 50, 60);
         cmdSetCamera(2.6, 0.4, 3.0, 0, 0, -1);
         cmdSetTexture3D(kTextureSprite, -1);
         cmdDrawObjectFrame(kCubeSlot, 0);
       }},
      {"CulledFrontClockwise",
       [](Differential&) {
         buildCube(kCubeSlot, 0.6f, true);
         lookAtCube(false, true);
         cmdSetCulling(1);
         cmdDrawObjectFrame(kCubeSlot, 0);
       }},
      {"CulledFrontCounterClockwise",
       [](Differential&) {
         buildCube(kCubeSlot, 0.6f, true);
         lookAtCube(false, true);
         cmdSetCulling(-1);
         cmdTranslate(0.3, 0, 0);
         cmdDrawObjectFrame(kCubeSlot, 0);
       }},
      {"PointAndSpotLights",
       [](Differential&) {
         buildCube(kCubeSlot, 0.6f, false);
         lookAtCube(false, false);
         cmdSetLight(1, 0x40FF40, 1.5, 1.5, 1.5, 0, 0, 0, 120);
         cmdSetLight(2, 0xFF4040, 0, 2, 0, 0, -1, 0, 25);
         cmdDrawObjectFrame(kCubeSlot, 0);
       }},
      {"Headlight",
       [](Differential&) {
         buildCube(kCubeSlot, 0.6f, true);
         lookAtCube(false, false);
         cmdSetHeadlight(0, 0xC0C0FF);
         cmdRotate(20, 1, 0, 0);
         cmdDrawObjectFrame(kCubeSlot, 0);
       }},
      {"AlphaTestedPolygons",
       [](Differential&) {
         cmdBeginScene3D(0.5, 50, 40);
         glMatrixMode(GL_PROJECTION);
         glLoadIdentity();
         glMatrixMode(GL_MODELVIEW);
         glLoadIdentity();
         // A key-colour corner (alpha 0) and a polygon all of key colour (wholly discarded).
         cmdStartPolygon(-1);
         cmdAddPolygonVertex(0, 0, 0, 0, 0x8000FF);
         cmdAddPolygonVertex(1, 0, 0, 0, 0x00FF00);
         cmdAddPolygonVertex(1, 1, 0, 0, 0xFF0000);
         cmdDrawPolygon();
         cmdStartPolygon(-1);
         cmdAddPolygonVertex(-1, 0, 0, 0, 0x8000FF);
         cmdAddPolygonVertex(0, 0, 0, 0, 0x8000FF);
         cmdAddPolygonVertex(0, -1, 0, 0, 0x8000FF);
         cmdDrawPolygon();
         cmdStartPolygon(kTextureSprite);
         cmdAddPolygonVertex(-1, 1, 0, 0, 0xFFFFFF);
         cmdAddPolygonVertex(0, 1, 16, 0, 0xFFFFFF);
         cmdAddPolygonVertex(0, 0, 16, 16, 0x808080);
         cmdAddPolygonVertex(-1, 0, 0, 16, 0xFFFFFF);
         cmdDrawPolygon();
       }},
      {"LinesAndPoints",
       [](Differential&) {
         cmdBeginScene3D(0.5, 50, 40);
         cmdSetCamera(0, 0, 5, 0, 0, 0);
         cmdDrawLine3D(-1.5, -1, 0, 1.5, 1.2, 0, 1, 0x00FFFF);
         cmdDrawLine3D(-1.5, 0.5, 0, 1.5, 0.3, -1, 3, 0xFF00FF);
         cmdDrawLine3D(0.2, -1.5, 0, 0.5, 1.5, 0, 1, 0xFFFFFF);
         cmdDrawPoint3D(-1, -1.2, 0, 1, 0xFFFFFF);
         cmdDrawPoint3D(1, -1.2, 0, 4, 0x00FF00);
         cmdDrawAxes(0, 0, 0);
       }},
      {"TextModel",
       [](Differential& t) {
         t.dir.write("pyramid.dda", pyramidText());
         ASSERT_EQ(cmdLoadObject(RuntimeString(t.dir.file("pyramid.dda").c_str()), kModelSlot), 1);
         lookAtCube(false, true);
         cmdSetWantNormals(1);
         cmdDrawObjectFrame(kModelSlot, 0);
       }},
      {"BinaryModel",
       [](Differential& t) {
         t.dir.write("band.ddd", bandBinary());
         ASSERT_EQ(cmdLoadObject(RuntimeString(t.dir.file("band.ddd").c_str()), kModelSlot), 1);
         lookAtCube(false, true);
         cmdTranslate(-1, -0.5, 0);
         cmdDrawObjectFrame(kModelSlot, 0);
       }},
      {"WorldOfModels",
       [](Differential& t) {
         t.dir.write("pyramid.dda", pyramidText());
         t.dir.write("band.ddd", bandBinary());
         t.dir.write("scene.ddw", ";DDW\n[objects]\ncount=2\n1=pyramid.dda\n2=band.ddd\n");
         ASSERT_EQ(cmdLoadObject(RuntimeString(t.dir.file("scene.ddw").c_str()), kModelSlot), 1);
         lookAtCube(false, true);
         cmdDrawObjectFrame(kModelSlot, 0);
       }},
      {"NearCameraSmallScale",
       [](Differential&) {
         buildCube(kCubeSlot, 0.003f, true);
         cmdBeginScene3D(0.005, 0.5, 60);
         cmdSetCamera(0, 0, 0.04, 0, 0, 0);
         cmdSetLight(0, 0xFFFFFF, 0, 0, 0, -0.3, -0.5, -1, 180);
         cmdTranslate(0.02, 0, 0);
         cmdDrawObjectFrame(kCubeSlot, 0);
       }},
      {"CrossingTheNearPlane",
       [](Differential&) {
         buildCube(kCubeSlot, 1.0f, true);
         cmdBeginScene3D(0.5, 50, 60);
         cmdSetCamera(0.3, 0.2, 1.2, 0, 0, -2);
         cmdSetLight(0, 0xFFFFFF, 0, 0, 0, -0.3, -0.5, -1, 180);
         cmdDrawObjectFrame(kCubeSlot, 0);
       }},
  };
}

// Whether pixel (x, y) of frame has a neighbour beyond the colour tolerance.
bool channelsClose(uint16_t a, uint16_t b) {
  const int dr = std::abs((a >> 11) - (b >> 11)), dg = std::abs(((a >> 5) & 63) - ((b >> 5) & 63)),
            db = std::abs((a & 31) - (b & 31));
  return dr <= kColourTolerance && dg <= kColourTolerance && db <= kColourTolerance;
}

bool isEdge(const uint16_t* frame, int x, int y, int w, int h) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int nx = x + dx, ny = y + dy;
      if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
      if (!channelsClose(frame[y * w + x], frame[ny * w + nx])) return true;
    }
  return false;
}

TEST_P(Differential, FrameMatchesTheOracleWithinTolerance) {
  GetParam().draw(*this);
  if (HasFatalFailure()) return;
  const std::vector<uint16_t>& oracle = osMesaOracle().frame();
  const uint16_t* ours = screen.backPixels;
  const int w = screen.screenWidth, h = screen.screenHeight;
  int drawn = 0, edges = 0, edgeMismatches = 0, innerMismatches = 0, exact = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint16_t a = ours[y * w + x], b = oracle[static_cast<size_t>(y * w + x)];
      drawn += a != 0 || b != 0;
      exact += a == b && (a != 0);
      const bool edge = isEdge(ours, x, y, w, h) || isEdge(oracle.data(), x, y, w, h);
      edges += edge;
      if (channelsClose(a, b)) continue;
      if (edge) {
        ++edgeMismatches;
      } else {
        ++innerMismatches;
        if (innerMismatches <= 5)
          ADD_FAILURE() << "inner pixel " << x << "," << y << ": ours " << std::hex << a << " oracle " << b;
      }
    }
  std::printf("[ scene %s ] drawn %d, equal %d, edge pixels %d, differing edge pixels %d, differing inner %d\n",
              GetParam().name, drawn, exact, edges, edgeMismatches, innerMismatches);
  EXPECT_GT(drawn, 0) << "the scene draws something";
  EXPECT_EQ(innerMismatches, 0);
  EXPECT_LE(edgeMismatches, static_cast<int>(kEdgeShare * edges) + 2);
  if (const char* folder = std::getenv("GFX3D_PICTURES")) {
    savePicture((std::string(GetParam().name) + "_ours.bmp").c_str());
    std::vector<uint16_t> copy(ours, ours + w * h);
    std::copy(oracle.begin(), oracle.end(), screen.backPixels);
    savePicture((std::string(GetParam().name) + "_oracle.bmp").c_str());
    std::copy(copy.begin(), copy.end(), screen.backPixels);
    (void)folder;
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, Differential, testing::ValuesIn(scenes()),
                         [](const testing::TestParamInfo<SceneCase>& info) { return std::string(info.param.name); });

}  // namespace
