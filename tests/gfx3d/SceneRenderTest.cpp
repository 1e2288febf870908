// Pixel tests of 3D drawing in one frame with 2D drawing: a lit, textured cube over a 2D
// background, with 2D text drawn over the cube afterwards.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "SceneFixture.h"
#include "commands/gfx2d/FontCommands.h"
#include "commands/gfx2d/PrimitiveCommands.h"
#include "commands/gfx3d/ObjectCommands.h"
#include "commands/gfx3d/SceneCommands.h"

namespace {

constexpr uint16_t kTopBackground = 0x0010;     // dark blue
constexpr uint16_t kBottomBackground = 0x0400;  // dark green
constexpr uint16_t kTextWhite = 0xFFFF;
constexpr int32_t kCubeSlot = 7, kTextureSprite = 1;
constexpr int32_t kTextX = 144, kTextY = 116;

// One face of the cube: outward normal n, and in-plane axes u, v with u x v = n. The strip order
// (-u-v, -u+v, +u-v, +u+v) makes the generated normal point outwards.
struct Face {
  float n[3], u[3], v[3];
};

void buildCube(float half) {
  const Face faces[6] = {
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
  };
  const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
  cmdSetEffectVariant(1);
  cmdStartObject(kCubeSlot);
  for (const Face& f : faces) {
    cmdNewStrip();
    for (const auto& c : corners) {
      float p[3];
      for (int i = 0; i < 3; ++i) p[i] = half * (f.n[i] + c[0] * f.u[i] + c[1] * f.v[i]);
      // Picture coordinates: v = 0 is the picture's top edge.
      cmdAddVertex(p[0], p[1], p[2], (c[0] + 1) / 2, (1 - c[1]) / 2, 0xFFFFFF);
    }
  }
  cmdEndObject();
}

// The frame of the test: background, cube, text.
void drawFrame() {
  cmdFillRect(0, 0, 319, 119, 0x800000);
  cmdFillRect(0, 120, 319, 239, 0x008000);
  cmdBeginScene3D(0.5, 50, 40);
  cmdSetCamera(1.6, 1.3, 2.4, 0, 0, 0);
  cmdSetLight(0, 0xFFFFFF, 0, 0, 0, -0.5, -1, -0.7, 180);
  cmdSetTexture3D(kTextureSprite, -1);
  cmdDrawObjectFrame(kCubeSlot, 0);
  cmdEndScene3D();
  cmdPrintText("CUBE", kTextX, kTextY);
}

bool isBackground(int32_t y, uint16_t p) { return p == (y < 120 ? kTopBackground : kBottomBackground); }

// The frame reduced to 8 x 8 blocks: 'T' where a block holds text white, '#' where most of it is
// not background, '.' otherwise.
std::string blockMap() {
  std::string map;
  for (int32_t by = 0; by < 30; ++by) {
    for (int32_t bx = 0; bx < 40; ++bx) {
      int covered = 0;
      bool text = false;
      for (int32_t y = by * 8; y < by * 8 + 8; ++y)
        for (int32_t x = bx * 8; x < bx * 8 + 8; ++x) {
          const uint16_t p = screen.backPixels[y * 320 + x];
          text |= p == kTextWhite;
          covered += !isBackground(y, p);
        }
      map += text ? 'T' : covered > 32 ? '#' : '.';
    }
    map += '\n';
  }
  return map;
}

class CubeScene : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    makeSprite(kTextureSprite, 16, 16, [](int32_t x, int32_t y) -> uint16_t {
      return ((x / 4 + y / 4) % 2) != 0 ? 0xF800 : 0xFFE0;  // red and yellow squares
    });
    buildCube(0.6f);
  }
};

}  // namespace

TEST_F(CubeScene, CubeLandsOverTheBackgroundAndTextOverTheCube) {
  drawFrame();
  savePicture("cube_scene.bmp");

  // Background where the cube is not.
  for (auto [x, y] : {std::pair{0, 0}, {319, 0}, {0, 239}, {319, 239}, {5, 118}, {5, 121}}) {
    SCOPED_TRACE(testing::Message() << x << "," << y);
    EXPECT_TRUE(isBackground(y, pixelAt(x, y)));
  }
  // The cube covers the middle of the screen, lit and textured: its pixels are neither background
  // nor text, take several brightness levels (faces turned differently to the light) and both
  // texture colours (reddish and yellowish).
  std::set<uint16_t> cubeColours;
  bool reddish = false, yellowish = false;
  for (int32_t y = 60; y < 180; ++y)
    for (int32_t x = 100; x < 220; ++x) {
      const uint16_t p = pixelAt(x, y);
      if (isBackground(y, p) || p == kTextWhite) continue;
      cubeColours.insert(p);
      const int r = p >> 11, g = (p >> 5) & 63;
      reddish |= r > 8 && g < 8;
      yellowish |= r > 8 && g > r;
    }
  EXPECT_GE(cubeColours.size(), 3u);
  EXPECT_TRUE(reddish);
  EXPECT_TRUE(yellowish);
  EXPECT_FALSE(isBackground(100, pixelAt(160, 100)));

  // The text, drawn after the cube, lies over it in white.
  int textPixels = 0;
  for (int32_t y = kTextY; y < kTextY + 8; ++y)
    for (int32_t x = kTextX; x < kTextX + 32; ++x) textPixels += pixelAt(x, y) == kTextWhite;
  EXPECT_GT(textPixels, 20);

  // The whole frame at block resolution, against the expected picture kept beside the test. A few
  // blocks along the cube's outline may differ between rasterizer versions; text may not move.
  const std::string actual = blockMap();
  std::ifstream file(std::string(GFX3D_TEST_DIR) + "/expected/cube_scene.txt");
  std::stringstream expected;
  expected << file.rdbuf();
  ASSERT_EQ(expected.str().size(), actual.size()) << "expected picture missing; this frame gives:\n" << actual;
  int differing = 0;
  for (size_t i = 0; i < actual.size(); ++i) {
    differing += actual[i] != expected.str()[i];
    EXPECT_EQ(actual[i] == 'T', expected.str()[i] == 'T') << "block " << i;
  }
  EXPECT_LE(differing, 12) << actual;
}

TEST_F(CubeScene, DrawingAgainAfterAPresentGivesTheSameFrame) {
  drawFrame();
  std::vector<uint16_t> first(screen.backPixels, screen.backPixels + screen.pixelCount);
  renderer->presentFrame();
  drawFrame();
  std::vector<uint16_t> second(screen.backPixels, screen.backPixels + screen.pixelCount);
  EXPECT_EQ(first, second);
}

TEST_F(CubeScene, TwoDimensionalDrawingBetweenThreeDimensionalDrawingsKeepsItsOrder) {
  // Cube, then a 2D bar across it, then a second cube copy further right: the bar covers the first
  // cube and the second cube covers the bar.
  cmdFillRect(0, 0, 319, 239, 0x000000);
  cmdBeginScene3D(0.5, 50, 40);
  cmdSetCamera(0, 0, 4, 0, 0, 0);
  cmdSetTexture3D(-1, -1);
  cmdTranslate(-0.8, 0, 0);
  cmdDrawObjectFrame(kCubeSlot, 0);
  cmdFillRect(0, 110, 319, 129, 0x0000FF);  // red bar
  cmdTranslate(0.8, 0, 0);
  cmdDrawObjectFrame(kCubeSlot, 0);
  savePicture("order.bmp");
  const uint16_t red = 0xF800;
  EXPECT_EQ(pixelAt(120, 120), red);  // the bar over the first cube only
  EXPECT_NE(pixelAt(200, 120), red);  // the second cube over the bar
  EXPECT_NE(pixelAt(120, 100), 0);    // the first cube is still there above the bar
  EXPECT_EQ(pixelAt(5, 5), 0);
}

// White pixels of a frame cleared to black.
int litPixels() {
  int count = 0;
  for (int32_t i = 0; i < screen.pixelCount; ++i) count += screen.backPixels[i] != 0;
  return count;
}

// A cube off the view axis, well inside the picture, drawn with the whole scene scaled by scale
// (cube, camera distance, offset, near and far planes): the picture is the same at every scale.
int offAxisCubePixels(float scale) {
  buildCube(0.3f * scale);
  cmdFillRect(0, 0, 319, 239, 0x000000);
  cmdBeginScene3D(0.5 * scale, 50 * scale, 60);
  cmdSetCamera(0, 0, 4 * scale, 0, 0, 0);
  cmdSetTexture3D(-1, -1);
  cmdTranslate(2 * scale, 0, 0);
  cmdDrawObjectFrame(kCubeSlot, 0);
  return litPixels();
}

TEST_F(CubeScene, ObjectsNearTheCameraAreDrawnAsAtAnyOtherScale) {
  const int full = offAxisCubePixels(1.0f);
  savePicture("off_axis_full.bmp");
  const int small = offAxisCubePixels(0.01f);
  savePicture("off_axis_small.bmp");
  EXPECT_GT(full, 500);
  EXPECT_NEAR(small, full, full / 50);
}

TEST_F(CubeScene, ObjectsMovedIntoViewByUpperTransformLevelsAreDrawn) {
  // Level 0 alone puts the cube far to the side; level 1 brings it back to the middle.
  cmdFillRect(0, 0, 319, 239, 0x000000);
  cmdBeginScene3D(0.5, 50, 60);
  cmdSetCamera(0, 0, 4, 0, 0, 0);
  cmdSetTexture3D(-1, -1);
  cmdTranslate(100, 0, 0);
  cmdPushTransform();
  cmdTranslate(-100, 0, 0);
  cmdDrawObjectFrame(kCubeSlot, 0);
  cmdPopTransform();
  EXPECT_NE(pixelAt(160, 120), 0);
  // Out of view for good: nothing drawn.
  cmdFillRect(0, 0, 319, 239, 0x000000);
  cmdTranslate(100, 0, 0);
  cmdDrawObjectFrame(kCubeSlot, 0);
  EXPECT_EQ(litPixels(), 0);
}

namespace {

uint64_t frameHash() {
  uint64_t hash = 1469598103934665603ULL;
  for (int32_t i = 0; i < screen.pixelCount; ++i)
    for (int shift = 0; shift < 16; shift += 8) {
      hash ^= static_cast<uint8_t>(screen.backPixels[i] >> shift);
      hash *= 1099511628211ULL;
    }
  return hash;
}

}  // namespace

// The frames of the scene tests above are the same on every target: their hashes are kept in
// expected/frame_hashes.txt and checked by the desktop build and the handheld build (under
// emulation) alike. GFX3D_WRITE_HASHES=FILE writes this target's hashes to FILE instead.
TEST_F(CubeScene, FramesAreTheSameOnEveryTarget) {
  std::vector<std::pair<std::string, uint64_t>> frames;
  drawFrame();
  frames.emplace_back("cube_scene", frameHash());
  offAxisCubePixels(1.0f);
  frames.emplace_back("off_axis_full", frameHash());
  offAxisCubePixels(0.01f);
  frames.emplace_back("off_axis_small", frameHash());
  std::map<std::string, std::string> expected;
  std::ifstream file(std::string(GFX3D_TEST_DIR) + "/expected/frame_hashes.txt");
  for (std::string name, hash; file >> name >> hash;) expected[name] = hash;
  const char* out = std::getenv("GFX3D_WRITE_HASHES");
  for (const auto& [name, hash] : frames) {
    char text[32];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    if (out != nullptr) {
      std::ofstream(out, std::ios::app) << name << " " << text << "\n";
      continue;
    }
    EXPECT_EQ(expected[name], text) << name;
  }
}
