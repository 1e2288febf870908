// Key-frame choice and blending weights, and the view-cone and clip-volume culling of object
// drawing.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "Gfx3dTestSupport.h"
#include "gfx3d/ObjectDrawing.h"

namespace {

// NaN and infinite blend factors test that chooseFrames never converts such a float to int.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

}  // namespace

TEST(FrameChoice, SelectsFramesAndWeight) {
  const struct {
    const char* name;
    int32_t a, b;
    float t;
    bool smooth;
    int32_t first, second;
    float weight;
  } cases[] = {
      {"plain start", 0, 3, 0, false, 0, 3, 0},
      {"plain end", 0, 3, 1, false, 0, 3, 1},
      {"plain middle", 0, 3, 0.5f, false, 0, 3, 0.5f},
      {"smooth", 0, 4, 0.6f, true, 2, 3, 0.4f},
      {"smooth wraps above 1", 0, 4, 1.6f, true, 2, 3, 0.4f},
      {"smooth folds negative", 0, 4, -0.25f, true, 1, 2, 0},
      {"smooth backwards", 5, 1, 0.5f, true, 3, 4, 0},
      {"smooth same frame", 2, 2, 0.7f, true, 2, 2, 0},
      {"beyond the last frame", 9, 9, 0, false, 5, 5, 0},
      {"negative frame", -3, -3, 0, false, 0, 0, 0},
      // A factor that is no number, or infinite, draws frame a: no undefined conversion to int.
      {"smooth not a number", 2, 4, kNaN, true, 2, 3, 0},
      {"smooth infinite", 2, 4, kInfinity, true, 2, 3, 0},
      {"smooth minus infinite", 4, 2, -kInfinity, true, 4, 5, 0},
      {"plain not a number", 1, 3, kNaN, false, 1, 3, 0},
      {"plain infinite", 1, 3, kInfinity, false, 1, 3, 0},
      // The distance between the extremes of int does not overflow.
      {"smooth extreme frame numbers", INT32_MIN, INT32_MAX, 0.5f, true, 0, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // 6 is the model's frame count, so 5 is the last valid frame and 9 clamps to it.
    const FrameChoice choice = chooseFrames(c.a, c.b, c.t, c.smooth, 6);
    EXPECT_EQ(choice.first, c.first);
    EXPECT_EQ(choice.second, c.second);
    EXPECT_NEAR(choice.weight, c.weight, 1e-5);
  }
  // t = -0.25 acts as 0.25: f = 1.0 exactly.
  EXPECT_NEAR(chooseFrames(0, 4, -0.25f, true, 6).weight, 0, 1e-6);
}

// The camera sits at z = 0 looking toward -z. Only level 0's translation changes between cases,
// moving the one small triangle mesh. An object at z = 0.5 reaches across the camera plane and is
// kept. One far to the side is culled.
TEST(ViewCone, SkipsObjectsBehindTheCameraButNotOnesStraddlingIt) {
  InstalledState state;
  state->cameraEye[2] = 0;
  state->cameraTarget[2] = -10;
  state->viewCone = 1;
  MeshObjectX& mesh = putTriangles(*state, 0, {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}});
  const struct {
    const char* name;
    float z, x;
    bool outside;
  } cases[] = {
      {"in front", -20, 0, false},
      {"behind", 20, 0, true},
      {"straddling the camera plane", 0.5f, 0, false},
      {"far to the side", -2, 500, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state->levels[0].translation[0] = c.x;
    state->levels[0].translation[2] = c.z;
    EXPECT_EQ(outsideViewCone(*state, mesh, 0), c.outside);
  }
}

TEST(ViewCone, KeepsObjectsNearTheCameraInsideTheCone) {
  // At a depth of 0.5 the cone (viewCone 1) is 0.525 wide; an object 0.3 to the side lies inside.
  InstalledState state;
  state->cameraEye[2] = 0;
  state->cameraTarget[2] = -10;
  state->viewCone = 1;
  MeshObjectX& mesh = putTriangles(*state, 0, {{-0.01f, 0, 0}, {0.01f, 0, 0}, {0, 0.01f, 0}});
  state->levels[0].translation[0] = 0.3f;
  state->levels[0].translation[2] = -0.5f;
  EXPECT_FALSE(outsideViewCone(*state, mesh, 0));
  // Moving the same object from 0.3 to 0.8 to the side takes it outside the cone at that depth.
  state->levels[0].translation[0] = 0.8f;
  EXPECT_TRUE(outsideViewCone(*state, mesh, 0));
}

// A list is culled only if every sphere lies beyond one and the same plane. Spheres beyond
// opposite planes are kept, a sphere overlapping a plane is kept, and a NaN centre is kept rather
// than culled.
TEST(ClipVolume, SpheresAreOutsideOnlyWhenAllLieBeyondOnePlane) {
  // The identity matrix: the clip volume is the cube -1 ... 1 on every axis.
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const struct {
    const char* name;
    std::vector<BoundingSphere> spheres;
    bool outside;
  } cases[] = {
      {"inside", {{{0, 0, 0}, 0.5f}}, false},
      {"beyond the right plane", {{{3, 0, 0}, 0.5f}}, true},
      {"beyond the near plane", {{{0, 0, -2}, 0.5f}}, true},
      {"overlapping the right plane", {{{1.2f, 0, 0}, 0.5f}}, false},
      {"both beyond the top plane", {{{0, 3, 0}, 0.5f}, {{0.5f, 5, 0}, 1}}, true},
      {"beyond opposite planes", {{{3, 0, 0}, 0.5f}, {{-3, 0, 0}, 0.5f}}, false},
      {"not a number", {{{kNaN, 0, 0}, 0.5f}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The spheres are passed as a pointer and a count.
    EXPECT_EQ(spheresOutsideClipVolume(identity, c.spheres.data(), c.spheres.size()), c.outside);
  }
}
