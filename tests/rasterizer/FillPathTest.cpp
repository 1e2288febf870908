// The rasterizer's shortcuts give the pixels of its general paths:
// - the fill of lit, untextured triangles with depth test less (four pixels at a time for small
//   triangles, row runs for large ones, each with and without clamping) against the general
//   fragment stage, which depth test not-equal takes: every triangle is drawn into a depth buffer
//   cleared to the farthest depth, where the two tests pass alike (a fragment's depth is at most
//   the farthest), so the frames must be equal to the bit;
// - glDrawArrays, which keeps processed vertices in a table, against immediate mode, which
//   processes every vertex.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "rasterizer/Gl.h"
#include "rasterizer/Rasterizer.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;

// A repeatable stream of numbers in [0, 1).
class Numbers {
 public:
  explicit Numbers(uint32_t seed) : state_(seed) {}
  float next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(state_ >> 8) / 16777216.0f;
  }
  float between(float low, float high) { return low + (high - low) * next(); }

 private:
  uint32_t state_;
};

struct Corner {
  float x, y, z;  // window x and y (y up), depth -0.8 ... 0.8
  float r, g, b;
};
using Triangle = std::vector<Corner>;

struct TriangleSet {
  const char* name;
  std::vector<Triangle> (*make)();
};

Corner corner(Numbers& n, float x, float y, bool saturated) {
  const auto channel = [&] { return saturated ? (n.next() < 0.5f ? 0.0f : 1.0f) : n.next(); };
  return {x, y, n.between(-0.8f, 0.8f), channel(), channel(), channel()};
}

// count triangles of about size pixels, anywhere in (or a little past) the frame.
std::vector<Triangle> scattered(uint32_t seed, int count, float size, bool saturated) {
  Numbers n(seed);
  std::vector<Triangle> triangles;
  for (int i = 0; i < count; ++i) {
    const float x = n.between(-10, kWidth + 10), y = n.between(-10, kHeight + 10);
    Triangle t;
    for (int k = 0; k < 3; ++k)
      t.push_back(corner(n, x + n.between(-size, size), y + n.between(-size, size), saturated));
    triangles.push_back(t);
  }
  return triangles;
}

std::vector<TriangleSet> triangleSets() {
  return {
      {"SmallTriangles", [] { return scattered(1, 300, 6, false); }},
      {"TinyTriangles", [] { return scattered(2, 300, 1.5f, false); }},
      {"MediumTriangles", [] { return scattered(3, 80, 30, false); }},
      {"LargeTriangles", [] { return scattered(4, 30, 200, false); }},
      {"SaturatedColours", [] { return scattered(5, 200, 12, true); }},
      {"SlimTriangles",
       [] {
         Numbers n(6);
         std::vector<Triangle> triangles;
         for (int i = 0; i < 100; ++i) {
           const float x = n.between(0, kWidth), y = n.between(0, kHeight);
           const float dx = n.between(-60, 60), dy = n.between(-60, 60);
           triangles.push_back({corner(n, x, y, true), corner(n, x + dx, y + dy, true),
                                corner(n, x + dx + n.between(-0.3f, 0.3f), y + dy + n.between(-0.3f, 0.3f), true)});
         }
         return triangles;
       }},
      {"NearlyCollinear",
       [] {
         // Corners almost on one line: steep planes, whose values stray past the range at pixels
         // far from the corners and need clamping.
         Numbers n(8);
         std::vector<Triangle> triangles;
         for (int i = 0; i < 200; ++i) {
           const float x = n.between(0, kWidth), y = n.between(0, kHeight);
           const float dx = n.between(-40, 40), dy = n.between(-40, 40), t = n.between(0.2f, 0.8f);
           const float off = n.between(-0.08f, 0.08f);
           triangles.push_back({corner(n, x, y, true), corner(n, x + dx, y + dy, true),
                                corner(n, x + dx * t - dy * off, y + dy * t + dx * off, true)});
         }
         return triangles;
       }},
      {"FrameEdges",
       [] {
         // Boxes that end in the last columns and rows of the frame, where four pixels at a time
         // would reach past the row.
         Numbers n(7);
         std::vector<Triangle> triangles;
         for (int i = 0; i < 120; ++i) {
           const float x = n.between(kWidth - 12, kWidth + 4), y = n.between(-4, kHeight + 4);
           Triangle t;
           for (int k = 0; k < 3; ++k) t.push_back(corner(n, x + n.between(-8, 8), y + n.between(-8, 8), false));
           triangles.push_back(t);
         }
         return triangles;
       }},
  };
}

class Frame : public testing::Test {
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

class FillPaths : public Frame, public testing::WithParamInterface<TriangleSet> {
 protected:
  // The frame of the triangles drawn one by one into a cleared depth buffer with depthFunc.
  std::vector<uint16_t> draw(const std::vector<Triangle>& triangles, GLenum depthFunc) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWidth, 0, kHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(depthFunc);
    glShadeModel(GL_SMOOTH);
    for (const Triangle& t : triangles) {
      glClear(GL_DEPTH_BUFFER_BIT);
      glBegin(GL_TRIANGLES);
      for (const Corner& c : t) {
        glColor3f(c.r, c.g, c.b);
        glVertex3f(c.x, c.y, c.z);
      }
      glEnd();
    }
    std::vector<uint16_t> frame = colour;
    frame.insert(frame.end(), depth.begin(), depth.end());
    return frame;
  }
};

TEST_P(FillPaths, LessDepthFillGivesTheGeneralPathsPixels) {
  const std::vector<Triangle> triangles = GetParam().make();
  const std::vector<uint16_t> general = draw(triangles, GL_NOTEQUAL);
  const std::vector<uint16_t> shortcut = draw(triangles, GL_LESS);
  int drawn = 0;
  for (int i = 0; i < kWidth * kHeight; ++i) drawn += general[i] != general[0];
  EXPECT_GT(drawn, 100) << "the triangles cover the frame";
  int differing = 0;
  for (size_t i = 0; i < general.size(); ++i) differing += general[i] != shortcut[i];
  EXPECT_EQ(differing, 0) << "colour and depth values differ between the fills";
}

INSTANTIATE_TEST_SUITE_P(Sets, FillPaths, testing::ValuesIn(triangleSets()),
                         [](const testing::TestParamInfo<TriangleSet>& info) { return std::string(info.param.name); });

// A lit triangle list whose corners repeat (as a mesh's do) in a ragged order, with many distinct
// positions at once, so that entries of the vertex table are reused and replaced.
struct Vertex {
  float position[3], normal[3], colour[3];
};

std::vector<Vertex> meshList() {
  Numbers n(11);
  std::vector<Vertex> corners;
  for (int i = 0; i < 400; ++i) {
    corners.push_back({{n.between(-2, 2), n.between(-1.5f, 1.5f), n.between(-0.5f, 0.5f)},
                       {n.between(-1, 1), n.between(-1, 1), 1},
                       {n.next(), n.next(), n.next()}});
    // Now and then a corner at the same place with another normal or colour (a crease).
    if (i % 4 == 3) {
      Vertex crease = corners[static_cast<size_t>(i)];
      if (i % 8 == 3)
        crease.normal[0] = -crease.normal[0];
      else
        crease.colour[1] = 1 - crease.colour[1];
      corners[static_cast<size_t>(i - 1)] = crease;
    }
  }
  std::vector<Vertex> list;
  for (int i = 0; i < 1500; ++i) {
    // Mostly neighbours of the last corners, now and then any corner.
    const int base = (i / 3) % 380;
    const int pick = n.next() < 0.8f ? base + static_cast<int>(n.between(0, 20)) : static_cast<int>(n.between(0, 400));
    list.push_back(corners[static_cast<size_t>(pick)]);
  }
  return list;
}

void litScene() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glFrustum(-0.3, 0.3, -0.225, 0.225, 0.5, 50);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(0, 0, -3.5f);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  const float direction[4] = {0.3f, 0.5f, 0.8f, 0};
  glLightfv(GL_LIGHT0, GL_POSITION, direction);
}

TEST_F(Frame, DrawArraysGivesTheFrameOfImmediateMode) {
  const std::vector<Vertex> list = meshList();
  litScene();
  glBegin(GL_TRIANGLES);
  for (const Vertex& v : list) {
    glColor3f(v.colour[0], v.colour[1], v.colour[2]);
    glNormal3f(v.normal[0], v.normal[1], v.normal[2]);
    glVertex3f(v.position[0], v.position[1], v.position[2]);
  }
  glEnd();
  const std::vector<uint16_t> immediate = colour;

  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(Vertex), list[0].position);
  glNormalPointer(GL_FLOAT, sizeof(Vertex), list[0].normal);
  glColorPointer(3, GL_FLOAT, sizeof(Vertex), list[0].colour);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(list.size()));
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);

  int drawn = 0, differing = 0;
  for (size_t i = 0; i < colour.size(); ++i) {
    drawn += immediate[i] != immediate[0];
    differing += immediate[i] != colour[i];
  }
  EXPECT_GT(drawn, 1000) << "the mesh covers the frame";
  EXPECT_EQ(differing, 0);
}

// Points and lines are at most kWidestMark pixels across: the 3D layer asks for 512 for its light
// markers (size 40) and hit rays (width 5), which used to cover the whole frame.
TEST_F(Frame, PointsAndLinesAreAtMostTheWidestMarkAcross) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, kWidth, 0, kHeight, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const uint16_t background = colour[0];
  const auto touched = [&] {
    int count = 0;
    for (uint16_t pixel : colour) count += pixel != background;
    return count;
  };

  glColor3f(1, 1, 1);
  glPointSize(512);
  glBegin(GL_POINTS);
  glVertex3f(160, 120, 0);
  glEnd();
  EXPECT_EQ(touched(), kWidestMark * kWidestMark);

  glClear(GL_COLOR_BUFFER_BIT);
  glLineWidth(512);
  glBegin(GL_LINES);
  glVertex3f(40, 120, 0);
  glVertex3f(280, 120, 0);
  glEnd();
  EXPECT_GT(touched(), 0);
  EXPECT_LE(touched(), (240 + 1) * kWidestMark);

  // Sizes up to the limit are kept as asked.
  glClear(GL_COLOR_BUFFER_BIT);
  glPointSize(3);
  glBegin(GL_POINTS);
  glVertex3f(160, 120, 0);
  glEnd();
  EXPECT_EQ(touched(), 9);
}

}  // namespace
