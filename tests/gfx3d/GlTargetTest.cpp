// The rasterizer binding against a plain buffer: GL's drawing lands in the buffer at once (no copy
// in either direction) with row 0 at the top, and pixels written outside GL survive GL drawing
// before and after them.
#include <gtest/gtest.h>

#include <vector>

#include "gfx3d/GlTarget.h"
#include "rasterizer/Gl.h"

namespace {

constexpr int kWidth = 32, kHeight = 24;
constexpr uint16_t kBackground = 0x1234, kRed = 0xF800, kWhite = 0xFFFF;

class GlTargetTest : public testing::Test {
 protected:
  void SetUp() override {
    buffer.assign(kWidth * kHeight, kBackground);
    setGlFrameBuffer(buffer.data(), kWidth, kHeight);
  }
  void TearDown() override {
    destroyGlContext();
    setGlFrameBuffer(nullptr, 0, 0);
  }
  uint16_t& at(int x, int y) { return buffer[static_cast<size_t>(y) * kWidth + x]; }

  // A red rectangle over the top quarter rows of the buffer, in normalised device coordinates.
  static void drawTopBand() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glColor3f(1, 0, 0);
    glBegin(GL_TRIANGLE_FAN);
    glVertex2f(-1, 0.5f);
    glVertex2f(1, 0.5f);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();
  }

  std::vector<uint16_t> buffer;
};

}  // namespace

TEST_F(GlTargetTest, NoContextUntilFirstUseAndNoneWithoutABuffer) {
  EXPECT_FALSE(glContextExists());
  setGlFrameBuffer(nullptr, 0, 0);
  EXPECT_FALSE(prepareGlDrawing());
  EXPECT_FALSE(glContextExists());
  EXPECT_STREQ(glExtensionString(), "");
}

TEST_F(GlTargetTest, GlDrawingLandsOnTopRowsAndKeepsTheRest) {
  ASSERT_TRUE(prepareGlDrawing());
  drawTopBand();
  EXPECT_EQ(at(5, 0), kRed);  // in the buffer before any finishing
  EXPECT_EQ(at(5, kHeight / 4 - 1), kRed);
  EXPECT_EQ(at(5, kHeight / 4 + 1), kBackground);
  EXPECT_EQ(at(5, kHeight - 1), kBackground);
}

TEST_F(GlTargetTest, PixelsWrittenBetweenGlDrawingsSurvive) {
  ASSERT_TRUE(prepareGlDrawing());
  drawTopBand();
  at(3, kHeight - 1) = kWhite;  // 2D drawing after GL
  ASSERT_TRUE(prepareGlDrawing());
  glColor3f(0, 0, 1);
  glBegin(GL_TRIANGLE_FAN);
  glVertex2f(-1, -1);
  glVertex2f(-0.5f, -1);
  glVertex2f(-0.5f, -0.5f);
  glVertex2f(-1, -0.5f);
  glEnd();
  EXPECT_EQ(at(3, kHeight - 1), 0x001F);  // the blue square over the bottom-left corner
  EXPECT_EQ(at(kWidth - 1, kHeight - 1), kBackground);
  EXPECT_EQ(at(5, 0), kRed);  // the first GL drawing stays
}
