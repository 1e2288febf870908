// Scene state through the rasterizer: culling, lights, projection, the transform stack, sprite
// textures, projection of points, polygons, 3D text and frame blending.
#include <gtest/gtest.h>

#include <cmath>

#include "Gfx3dTestSupport.h"
#include "SceneFixture.h"
#include "commands/gfx2d/PrimitiveCommands.h"
#include "commands/gfx2d/RendererCommands.h"
#include "commands/gfx3d/ObjectCommands.h"
#include "commands/gfx3d/SceneCommands.h"
#include "gfx2d/RasterizerLink.h"
#include "gfx3d/ModelFile.h"
#include "gfx3d/RendererAccess.h"
#include "gfx3d/Scene.h"
#include "gfx3d/Text3D.h"
#include "gfx3d/TexturedPolygon.h"
#include "rasterizer/Gl.h"

namespace {

class SceneState : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    // Each test starts inside a scene with near plane 1, far plane 100 and a 60-degree field of
    // view; the fog and projection checks below work from these numbers.
    cmdBeginScene3D(1, 100, 60);
  }
  // Reads entry i of the current GL projection matrix in column-major order, so entry 5 is the y
  // scale and entry 15 is 0 for perspective and 1 for parallel projection.
  static float projectionEntry(int i) {
    float m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    return m[i];
  }
};

}  // namespace

TEST_F(SceneState, CullingModesFollowTheSignOfTheArgument) {
  const struct {
    Number mode;
    bool enabled;
    GLint front;
  } cases[] = {{0.3, true, GL_CW}, {-7, true, GL_CCW}, {0, false, GL_CCW}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    cmdSetCulling(c.mode);
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE) == GL_TRUE, c.enabled);
    GLint front;
    glGetIntegerv(GL_FRONT_FACE, &front);
    if (c.enabled) {
      EXPECT_EQ(front, c.front);
    }
  }
}

TEST_F(SceneState, LightIndexWrapsToEightLightsAndTheLastOffSwitchesLightingOff) {
  // Index 9 wraps to light 1 of eight (9 mod 8), so GL_LIGHT1 and bit 0x02 of the mask are set.
  cmdSetLight(9, 0xFFFFFF, 0, 0, 0, 0, -1, 0, 180);
  EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_EQ(rainbows3D->lightMask, 0x02);
  // The headlight takes slot 0, adding bit 0x01 to give 0x03.
  cmdSetHeadlight(0, 0x00FF00);
  EXPECT_EQ(rainbows3D->lightMask, 0x03);
  // A black colour switches a light off; lighting as a whole stays on while another bit of the
  // mask is still set.
  cmdSetLight(1, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  // Index 8 wraps to the headlight's slot 0, and clearing the last bit of the mask turns
  // GL_LIGHTING off.
  cmdSetLight(8, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_EQ(rainbows3D->lightMask, 0);

  // Negative indices select the effect light instead: -3 gives mode 3, and colour 0x0000FF puts
  // 1.0 into the first channel, so the low byte is red.
  cmdSetLight(-3, 0x0000FF, 1, 2, 3, 0, 0, 0, 1);
  EXPECT_TRUE(rainbows3D->effectOn);
  EXPECT_EQ(rainbows3D->effectMode, 3);
  EXPECT_FLOAT_EQ(rainbows3D->effectColour[0], 1.0f);
  // Black with -2 switches the effect off but still records mode 2.
  cmdSetLight(-2, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_FALSE(rainbows3D->effectOn);
  EXPECT_EQ(rainbows3D->effectMode, 2);
}

TEST_F(SceneState, FieldOfViewSelectsPerspectiveOrParallelProjection) {
  // A positive field of view gives entry 5 = 1 / tan(60 / 2) ≈ 1.732, and viewCone is expected to
  // be tan(65°).
  cmdBeginScene3D(1, 100, 60);
  EXPECT_NEAR(projectionEntry(5), 1 / std::tan(30 * M_PI / 180), 1e-4);
  EXPECT_EQ(projectionEntry(15), 0.0f);  // perspective
  EXPECT_NEAR(rainbows3D->viewCone, std::tan(65 * M_PI / 180), 1e-4);

  // A negative angle selects parallel projection with half height tan(30°) * far = 57.735 for far
  // 100, so entry 5 is about 0.01732 and viewCone is near tan(89°) ≈ 57.29.
  cmdBeginScene3D(1, 100, -60);
  const double halfHeight = std::tan(30 * M_PI / 180) * 100;
  EXPECT_NEAR(projectionEntry(5), 1 / halfHeight, 1e-5);
  EXPECT_EQ(projectionEntry(15), 1.0f);  // parallel
  EXPECT_NEAR(rainbows3D->viewCone, std::tan(89 * M_PI / 180), 1e-2);
}

// The frame present and the viewport command clear the per-frame flag through the one link from the
// 2D layer to the 3D layer, and a scene that is gone is no longer reached through it.
TEST_F(SceneState, PerFrameFlagIsClearedThroughTheRasterizerLinkOnly) {
  // The scene opened in SetUp marks the frame, and a zero-size viewport clears the mark.
  ASSERT_TRUE(rainbows3D->sceneThisFrame);
  cmdSetViewport(0, 0, 0, 0);
  EXPECT_FALSE(rainbows3D->sceneThisFrame);

  cmdBeginScene3D(1, 100, 60);
  ASSERT_TRUE(rainbows3D->sceneThisFrame);
  resetRasterizerFrameFlag();  // what the frame present calls
  EXPECT_FALSE(rainbows3D->sceneThisFrame);

  auto* passing = new Rainbows3D();  // connects the hooks to itself
  passing->sceneThisFrame = true;
  resetRasterizerFrameFlag();
  EXPECT_FALSE(passing->sceneThisFrame);
  // After deletion the hooks must reach no scene, and both calls below run with nothing connected.
  delete passing;
  resetRasterizerFrameFlag();  // reaches no scene now (the address sanitizer sees any use after free)
  cmdSetViewport(0, 0, 0, 0);
}

TEST(ProjectionTan, MatchesTheTangentUpToFortyFiveDegrees) {
  for (float degrees : {0.0f, 10.0f, 22.5f, 30.0f, 45.0f}) {
    // Converts degrees to radians with a float pi; projectionTan must agree with std::tan to
    // within 1e-5 from 0 to 45 degrees.
    const float x = degrees * 3.1415927f / 180;
    EXPECT_NEAR(projectionTan(x), std::tan(x), 1e-5) << degrees;
  }
}

TEST_F(SceneState, TransformStackKeepsSixteenEntriesAndSixteenLevels) {
  // Seventeen rotations by 0 to 16 degrees leave 16 stored, and entry 15 holds the 15-degree one,
  // so the seventeenth is dropped rather than written over an earlier entry.
  for (int i = 0; i < 17; ++i) cmdRotate(i, 0, 1, 0);
  EXPECT_EQ(rainbows3D->levels[0].rotationCount, 16);
  EXPECT_EQ(rainbows3D->levels[0].rotations[15][0], 15.0f);

  NumberArray matrix;
  // A flat 16-element array is the accepted matrix shape; twenty multiplications still leave only
  // 16 stored.
  matrix.dimension(16);
  for (int i = 0; i < 20; ++i) cmdMultMatrix(matrix);
  EXPECT_EQ(rainbows3D->levels[0].matrixCount, 16);
  NumberArray wrongShape;
  wrongShape.dimension(4, 4);
  cmdPushTransform();
  // A 4 x 4 two-dimensional array is refused, so the freshly pushed level 1 stays empty.
  cmdMultMatrix(wrongShape);
  EXPECT_EQ(rainbows3D->levels[1].matrixCount, 0);

  // Forty pushes stop at level 15, the last of sixteen levels.
  for (int i = 0; i < 40; ++i) cmdPushTransform();
  EXPECT_EQ(rainbows3D->level, 15);
  // Setting the camera resets the stack to level 0 and empties that level's rotations.
  cmdSetCamera(0, 0, 5, 0, 0, 0);
  EXPECT_EQ(rainbows3D->level, 0);
  EXPECT_EQ(rainbows3D->levels[0].rotationCount, 0);
  // Popping at level 0 stays at 0.
  cmdPopTransform();
  EXPECT_EQ(rainbows3D->level, 0);
  // A translation adds no entry to the matrix list.
  cmdTranslate(1, 2, 3);
  EXPECT_EQ(rainbows3D->levels[0].matrixCount, 0);
}

TEST_F(SceneState, SpriteTextureIsANearestNeighbourStretchToTwoHundredFiftySix) {
  // A 100 x 50 sprite whose pixels encode their own coordinates as x + 256 * y, so each texel
  // shows which source pixel it was taken from.
  makeSprite(4, 100, 50, [](int32_t x, int32_t y) { return static_cast<uint16_t>(x + 256 * y); });
  cmdSetTexture3D(4, -1);
  const uint32_t name = renderer->textureNames[4][0];
  ASSERT_NE(name, 0u);
  EXPECT_EQ(renderer->sprites[4].textureName, name);
  std::vector<uint16_t> texels(256 * 256);
  glBindTexture(GL_TEXTURE_2D, name);
  // Texels are two bytes each, so alignment 2 reads the 512-byte rows without padding.
  glPixelStorei(GL_PACK_ALIGNMENT, 2);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, texels.data());
  for (int j : {0, 1, 3, 128, 255}) {
    for (int i : {0, 5, 200, 255}) {
      SCOPED_TRACE(testing::Message() << "row " << i << " column " << j);
      // GL row 0 holds the picture's bottom row.
      const uint16_t expected = static_cast<uint16_t>(j * 100 / 256 + 256 * (i * 50 / 256));
      // Column j samples source x = j * 100 / 256 and row i samples source y = i * 50 / 256: for j
      // = 128 and i = 200 that is 50 + 256 * 39, read at (255 - 200) * 256 + 128.
      EXPECT_EQ(texels[(255 - i) * 256 + j], expected);
    }
  }
  // Reloading the sprite slot deletes its texture.
  renderer->releaseSlot(4);
  EXPECT_EQ(renderer->textureNames[4][0], 0u);
  EXPECT_FALSE(glIsTexture(name));
}

TEST_F(SceneState, ProjectAndUnprojectAreInverse) {
  // With the camera at z = 10 looking at the origin, the origin lands on the screen centre 160,
  // 120.
  cmdSetCamera(0, 0, 10, 0, 0, 0);
  Number sx = -1, sy = -1, depth = -1;
  cmdProject3D(0, 0, 0, sx, sy, depth);
  EXPECT_NEAR(sx, 160, 1e-3);
  EXPECT_NEAR(sy, 120, 1e-3);
  Number x = 0, y = 0, z = 0;
  // Unprojecting with the returned depth must give back 2, 1, -3 to within 1e-3.
  cmdProject3D(2, 1, -3, sx, sy, depth);
  EXPECT_GT(sx, 160);
  EXPECT_LT(sy, 120);  // up in the world is up on the screen
  cmdUnproject3D(sx, 240 - 1 - (240 - sy), depth, x, y, z);
  EXPECT_NEAR(x, 2, 1e-3);
  EXPECT_NEAR(y, 1, 1e-3);
  EXPECT_NEAR(z, -3, 1e-3);
}

TEST_F(SceneState, FogMinusOneOnlySwitchesFogOff) {
  // With start and end both 0, the fog start falls back to the scene's near plane, which SetUp set
  // to 1.
  cmdSetFog(0x808080, 0, 0, 0);
  EXPECT_TRUE(glIsEnabled(GL_FOG));
  GLfloat start;
  glGetFloatv(GL_FOG_START, &start);
  EXPECT_EQ(start, 1.0f);  // both 0: the scene's near plane
  // Colour -1 turns fog off and ignores the other arguments, so the mode is still linear.
  cmdSetFog(-1, 1, 0.5, 0);
  EXPECT_FALSE(glIsEnabled(GL_FOG));
  GLint mode;
  glGetIntegerv(GL_FOG_MODE, &mode);
  EXPECT_EQ(mode, GL_LINEAR);
}

TEST_F(SceneState, PolygonVerticesAreStoredReadyForTheVertexArrays) {
  TexturedPolygon& polygon = texturedPolygon();
  cmdStartPolygon(-1);
  cmdAddPolygonVertex(0, 0, 0, 0, 0x0000FF);
  cmdAddPolygonVertex(100, 0, 0, 0, 0x8000FF);
  cmdAddPolygonVertex(100, 100, 0, 0, 0xFFFFFF);
  // Vertex y is stored negated (100 becomes -100), and colours are split with red in the low byte,
  // so 0x0000FF gives red 1.0.
  EXPECT_EQ(polygon.vertex(2).y, -100.0f);
  EXPECT_EQ(polygon.vertex(0).red, 1.0f);
  EXPECT_EQ(polygon.vertex(0).alpha, 1.0f);
  // 0x8000FF is stored with alpha 0, while its 0x80 byte still becomes blue 128 / 255.
  EXPECT_EQ(polygon.vertex(1).alpha, 0.0f);
  EXPECT_FLOAT_EQ(polygon.vertex(1).blue, 128.0f / 255.0f);

  // alphaFactor scales the colour channels of later vertices but not their alpha: white gives
  // green 0.5 and alpha 1.
  renderer->alphaFactor = 0.5f;
  cmdAddPolygonVertex(0, 0, 0, 0, 0xFFFFFF);
  EXPECT_EQ(polygon.vertex(3).green, 0.5f);
  EXPECT_EQ(polygon.vertex(3).alpha, 1.0f);
  renderer->alphaFactor = 1.0f;

  makeSprite(5, 64, 32, [](int32_t, int32_t) { return uint16_t{0}; });
  cmdStartPolygon(5);
  // A textured polygon starts with room for 8 vertices.
  EXPECT_EQ(polygon.capacity(), 8);
  // u and v are texel coordinates over the sprite size, 32 / 64 = 0.5 and v = 1 - 8 / 32 = 0.75,
  // because the texture holds the picture's bottom row first.
  cmdAddPolygonVertex(0, 0, 32, 8, 0);
  EXPECT_FLOAT_EQ(polygon.vertex(0).u, 0.5f);
  EXPECT_FLOAT_EQ(polygon.vertex(0).v, 0.75f);
  // Nine vertices exceed the capacity of 8, which grows to 136 and keeps all nine.
  for (int i = 0; i < 8; ++i) cmdAddPolygonVertex(i, i, 0, 0, 0);
  EXPECT_EQ(polygon.capacity(), 136);
  EXPECT_EQ(polygon.count(), 9);
}

TEST_F(SceneState, UntexturedPolygonDrawsAFanAndLeavesTexturingOn) {
  // Identity matrices: coordinates act as normalised device coordinates, y negated on the way in.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // Depth testing is switched off so only the fan's coverage decides which pixels change.
  glDisable(GL_DEPTH_TEST);
  cmdStartPolygon(-1);
  // The square spans x -1 to 0 and y 1 to 0, which negation turns into y -1 to 0: the bottom-left
  // quarter of the 320 x 240 screen.
  cmdAddPolygonVertex(-1, 1, 0, 0, 0x0000FF);
  cmdAddPolygonVertex(0, 1, 0, 0, 0x0000FF);
  cmdAddPolygonVertex(0, 0, 0, 0, 0x0000FF);
  cmdAddPolygonVertex(-1, 0, 0, 0, 0x0000FF);
  cmdDrawPolygon();
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_EQ(pixelAt(40, 200), 0xF800);  // bottom-left quarter (y = -1 ... 0 after negation)
  EXPECT_EQ(pixelAt(240, 40), 0);
}

TEST(Text3DLayout, QuadsAndGlyphCellsFollowTheSheet) {
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const float origin[3] = {0, 0, 0};
  std::vector<GlyphQuad> quads;
  const auto collect = [](const GlyphQuad& q, void* out) { static_cast<std::vector<GlyphQuad>*>(out)->push_back(q); };
  // Size 1 on a 128 x 64 sheet gives 8-unit glyphs, so two glyphs span -8 to 8 around the origin;
  // each cell is 8 / 128 = 0.0625 wide and 8 / 64 = 0.125 high, giving 16 columns by 8 rows.
  layoutText3D("AB", origin, 1, identity, 128, 64, 128, 64, collect, &quads);
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0].corners[0][0], -8.0f);
  EXPECT_EQ(quads[0].corners[1][0], 0.0f);
  EXPECT_EQ(quads[1].corners[1][0], 8.0f);
  EXPECT_EQ(quads[0].corners[2][1], 8.0f);
  EXPECT_EQ(quads[0].corners[0][1], 0.0f);
  // 'A' is 65, in column 65 % 16 = 1, so s0 = 0.0625; it sits in row 65 / 16 = 4 from the top,
  // which is 8 - 1 - 4 = 3 from the bottom, so t0 = 3 * 0.125.
  EXPECT_FLOAT_EQ(quads[0].s0, 0.0625f);
  EXPECT_FLOAT_EQ(quads[0].t0, 0.375f);
  EXPECT_FLOAT_EQ(quads[0].cellU, 0.0625f);
  EXPECT_FLOAT_EQ(quads[0].cellV, 0.125f);

  quads.clear();
  // A 128 x 256 sheet has 16 x 16 cells; code 200 is in column 200 % 16 = 8 and row 12, which is
  // 16 - 1 - 12 = 3 from the bottom.
  layoutText3D("\xC8", origin, 1, identity, 128, 256, 128, 256, collect, &quads);  // 256 glyphs, code 200
  EXPECT_FLOAT_EQ(quads[0].t0, 3 * quads[0].cellV);
  EXPECT_FLOAT_EQ(quads[0].s0, 8 * quads[0].cellU);
  quads.clear();
  // Glyph 72 lies in column 8 and row 4, again 8 - 1 - 4 = 3 from the bottom, so both sheets
  // choose the same cell.
  layoutText3D("\xC8", origin, 1, identity, 128, 64, 128, 64, collect, &quads);  // 128 glyphs: glyph 72
  EXPECT_FLOAT_EQ(quads[0].s0, 8 * quads[0].cellU);
  EXPECT_FLOAT_EQ(quads[0].t0, 3 * quads[0].cellV);
  quads.clear();
  // An empty string gives the callback no quad.
  layoutText3D("", origin, 1, identity, 128, 64, 128, 64, collect, &quads);
  EXPECT_TRUE(quads.empty());
}

TEST_F(SceneState, Text3DRestoresCullingOnEveryPath) {
  // Text is drawn at size 1 and at size 0, and culling switched on beforehand must still be on
  // after each.
  for (Number size : {1.0, 0.0}) {
    SCOPED_TRACE(size);
    cmdSetCulling(1);
    cmdDrawText3D("HI", 0, 0, -5, size);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  }
  // A point whose clip w is 0 prints nothing and still restores culling.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  // Elements 3, 7, 11 and 15 are zero, so with the identity projection every point gets clip w 0.
  const float zeroW[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  glLoadMatrixf(zeroW);
  cmdDrawText3D("HI", 0, 0, 0, 0);
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
}

TEST_F(SceneState, BlendingMixesTwoFramesIntoTheWorkVertices) {
  const std::string text = "DDDA 1.0 0 1 255 255 255 3 0 0 1 0 2 0 2 3 0 0 0 1 0 0 0 1 0 3 0 0 2 1 0 2 0 1 2";
  TempDirectory dir;
  dir.write("two.txt", text);
  // Standard output is captured during loading and discarded, keeping anything the loader writes
  // out of the test log.
  testing::internal::CaptureStdout();
  ASSERT_EQ(cmdLoadObject(dir.file("two.txt").c_str(), 3), 1);
  testing::internal::GetCapturedStdout();
  cmdSetCamera(0, 0, 10, 0, 0, 0);
  // Frames 0 and 1 are blended with weight 0.5, so each work vertex must lie midway between its
  // positions in the two frames.
  cmdDrawObject(3, 0, 1, 0.5, 0);
  const MeshObjectX& mesh = *rainbows3D->slot(3)->meshes[0];
  ASSERT_EQ(mesh.workVertices.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const float* a = mesh.frames[0].triangles[k].position;
    const float* b = mesh.frames[1].triangles[k].position;
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(mesh.workVertices[k].position[i], (a[i] + b[i]) / 2);
  }
}

TEST_F(SceneState, EffectModeThreeDrawsNothing) {
  TempDirectory dir;
  const std::string text = "DDDA 1.0 0 1 255 255 255 4 0 0 1 0 2 0 3 0 1 4 -1 -1 0 1 -1 0 1 1 0 -1 1 0";
  dir.write("quad.txt", text);
  testing::internal::CaptureStdout();
  ASSERT_EQ(cmdLoadObject(dir.file("quad.txt").c_str(), 2), 1);
  testing::internal::GetCapturedStdout();
  // Clearing to black first means any pixel drawn at the centre reads non-zero.
  cmdFillRect(0, 0, 319, 239, 0);
  // The scene is begun again after the 2D fill, and the camera is placed at z = 3 looking at the
  // origin.
  cmdBeginScene3D(1, 100, 60);
  cmdSetCamera(0, 0, 3, 0, 0, 0);
  // Index -3 selects effect mode 3, so the centre must stay black.
  cmdSetLight(-3, 0xFFFFFF, 0, 0, 0, 0, 0, 0, 1);
  cmdDrawObjectFrame(2, 0);
  EXPECT_EQ(pixelAt(160, 120), 0);
  cmdSetLight(-1, 0xFFFFFF, 0, 0, 0, 0, 0, 0, 1);  // mode 1 draws like the normal path
  cmdDrawObjectFrame(2, 0);
  EXPECT_NE(pixelAt(160, 120), 0);
}

TEST_F(SceneState, EffectModeThreeGeneratesNormalsBeforeSkippingTheDraw) {
  // A text model's normals are not ready after loading; the effect light's preparation generates
  // them in every mode, also in mode 3, which then draws nothing.
  TempDirectory dir;
  dir.write("quad.txt", "DDDA 1.0 0 1 255 255 255 4 0 0 1 0 2 0 3 0 1 4 -1 -1 0 1 -1 0 1 1 0 -1 1 0");
  testing::internal::CaptureStdout();
  ASSERT_EQ(cmdLoadObject(dir.file("quad.txt").c_str(), 2), 1);
  testing::internal::GetCapturedStdout();
  const MeshObjectX& mesh = *rainbows3D->slot(2)->meshes[0];
  // The draw itself must set normalsReady, even though mode 3 puts nothing on screen.
  ASSERT_FALSE(mesh.normalsReady);
  cmdSetCamera(0, 0, 3, 0, 0, 0);
  cmdSetLight(-3, 0xFFFFFF, 0, 0, 0, 0, 0, 0, 1);
  cmdDrawObjectFrame(2, 0);
  EXPECT_TRUE(mesh.normalsReady);
  EXPECT_EQ(mesh.frames[0].triangles.size(), 6u);
}

TEST_F(SceneState, WorldFileTexturesComeFromItsPictures) {
  TempDirectory dir;
  // An 8 x 8 sprite, red on its left half and blue on its right, is saved as the world's first
  // texture file.
  makeSprite(6, 8, 8, [](int32_t x, int32_t) { return static_cast<uint16_t>(x < 4 ? 0xF800 : 0x001F); });
  ASSERT_TRUE(writeBmp(renderer->sprites[6], dir.file("wall.bmp").c_str()));
  const std::string text = "DDDA 1.0 0 1 255 255 255 3 0 0 1 0 2 0 1 3 0 0 0 1 0 0 0 1 0";
  dir.write("tri.txt", text);
  // The world lists two textures, the second of them absent, and gives its one object texture
  // number 1.
  dir.write("room.ddw", ";DDW\n[textures]\ncount=2\n1=wall.bmp\n2=missing.bmp\n[objects]\ncount=1\n1=tri.txt\n1ta=1\n");
  testing::internal::CaptureStdout();
  EXPECT_EQ(cmdLoadObject(dir.file("room.ddw").c_str(), 8), 1);
  testing::internal::GetCapturedStdout();
  const ObjectSlot& slot = *rainbows3D->slot(8);
  ASSERT_EQ(slot.textures.size(), 2u);
  EXPECT_TRUE(glIsTexture(slot.textures[0]));
  // A texture file that cannot be read leaves name 0 in its place, and the list still holds two
  // entries.
  EXPECT_EQ(slot.textures[1], 0u);
  // Drawing the world binds its own texture and gives the previous pair back afterwards.
  cmdSetTexture3D(-1, -1);
  cmdSetCamera(0, 0, 5, 0, 0, 0);
  cmdDrawObjectFrame(8, 0);
  int32_t a = 0, b = 0;
  currentTexturePair(a, b);
  EXPECT_EQ(a, -1);
  // Emptying the slot deletes its textures.
  const uint32_t name = slot.textures[0];
  // Starting a new object in slot 8 empties it, and the GL texture must be gone afterwards.
  cmdStartObject(8);
  EXPECT_FALSE(glIsTexture(name));
}

TEST_F(SceneState, DebugModeDrawsTheRayOfAMissedQuery) {
  // With debugMode set, a query that misses draws its ray on screen.
  rainbows3D->debugMode = true;
  cmdFillRect(0, 0, 319, 239, 0);
  cmdBeginScene3D(1, 100, 60);
  cmdSetCamera(0, 0, 10, 0, 0, 0);
  EXPECT_EQ(cmdCollideRay(0, 0, -3, 0, 0, 1, 0, 0), 0);  // empty slot: a red line to the right
  // Pixel 200, 120 lies on the red line to the right of the centre.
  EXPECT_EQ(pixelAt(200, 120), 0xF800);
  EXPECT_EQ(pixelAt(60, 120), 0);  // starts at x = -3, near screen x 98
  EXPECT_EQ(pixelAt(200, 60), 0);
}

TEST_F(SceneState, CameraFacingSpriteStandsOnItsPointAndRestoresState) {
  // The sprite's top eight rows are red and its bottom eight green, so the checks below can tell
  // which half lands where.
  makeSprite(9, 16, 16, [](int32_t, int32_t y) { return static_cast<uint16_t>(y < 8 ? 0xF800 : 0x07E0); });
  cmdFillRect(0, 0, 319, 239, 0);
  cmdBeginScene3D(1, 100, 60);
  cmdSetCamera(0, 0, 10, 0, 0, 0);
  // The pair is -1 before the sprite draw and must be -1 again after it.
  cmdSetTexture3D(-1, -1);
  // Half width 16 / 4 * 0.1 = 0.4, height 16 / 2 * 0.1 = 0.8: about 17 x 17 pixels above the centre.
  cmdDrawSprite3D(9, 0, 0, 0, 0.1);
  // Culling is off in this test and must still be off after the sprite draw.
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  int32_t a = 0, b = 0;
  currentTexturePair(a, b);
  EXPECT_EQ(a, -1);
  EXPECT_EQ(pixelAt(160, 106), 0xF800);  // the picture's top half at the top
  EXPECT_EQ(pixelAt(160, 117), 0x07E0);  // its bottom half just above the point
  EXPECT_EQ(pixelAt(160, 123), 0);       // nothing below the point
  EXPECT_EQ(pixelAt(172, 110), 0);       // nor beside the quad
}
