// Key-frame choice and blending weights, and the view-cone culling of object drawing.
#include <gtest/gtest.h>

#include "Gfx3dTestSupport.h"
#include "gfx3d/ObjectDrawing.h"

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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FrameChoice choice = chooseFrames(c.a, c.b, c.t, c.smooth, 6);
    EXPECT_EQ(choice.first, c.first);
    EXPECT_EQ(choice.second, c.second);
    EXPECT_NEAR(choice.weight, c.weight, 1e-5);
  }
  // t = -0.25 acts as 0.25: f = 1.0 exactly.
  EXPECT_NEAR(chooseFrames(0, 4, -0.25f, true, 6).weight, 0, 1e-6);
}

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
