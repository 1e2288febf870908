// Collision queries: ray, sphere and box against triangles, the nearest-hit rule and frames.
#include <gtest/gtest.h>

#include "Gfx3dTestSupport.h"
#include "commands/gfx3d/ObjectCommands.h"
#include "gfx3d/Collision.h"

namespace {

// Every test in this fixture starts with slot 0 holding one triangle in the z = 0 plane, with
// corners (-1,-1), (1,-1) and (0,1); the ray, sphere and frame cases below aim at it.
class Collisions : public testing::Test {
 protected:
  void SetUp() override { putTriangles(*state, 0, {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}}); }
  // The state is installed as the process-wide one, so the cmdCollide* calls find the slots put
  // here even though they take only numbers.
  InstalledState state;
};

// expected is the signed hit distance along the ray; 0 stands for no hit.
struct RayCase {
  const char* name;
  Vec3 origin, direction;
  float expected;
};

}  // namespace

// With the origin at z = -5, the direction (0,0,2) still gives 5, so distances are measured along
// the normalised direction. The reversed direction gives -5, so a hit behind the origin keeps its
// sign. A parallel ray and one passing 3 to the side both give 0. A ray through corner p0 counts
// as a hit.
TEST_F(Collisions, RayHitsGiveTheSignedDistance) {
  const RayCase cases[] = {
      {"towards", {0, 0, -5}, {0, 0, 1}, 5},
      {"direction is normalised", {0, 0, -5}, {0, 0, 2}, 5},
      {"behind the origin", {0, 0, -5}, {0, 0, -1}, -5},
      {"parallel", {0, 0, -5}, {1, 0, 0}, 0},
      {"through the corner p0", {-1, -1, -5}, {0, 0, 1}, 5},
      {"beside the triangle", {3, 0, -5}, {0, 0, 1}, 0},
  };
  for (const RayCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FLOAT_EQ(
        cmdCollideRay(0, 0, c.origin.x, c.origin.y, c.origin.z, c.direction.x, c.direction.y, c.direction.z),
        c.expected);
  }
}

// Hits are folded from 0, which counts as no hit. For {4, 3, 0}: 4 is taken, then 3 replaces it as
// the smaller positive, and the final 0 leaves 3. For {-2, -7}, -2 wins as the larger negative. A
// positive hit beats any negative one in either order.
TEST(NearestHit, PrefersTheSmallestPositiveThenTheLargestNegative) {
  const struct {
    std::vector<float> hits;
    float expected;
  } cases[] = {{{3, -2}, 3}, {{-2, 3}, 3}, {{-2, -7}, -2}, {{-7, -2}, -2}, {{0, 0}, 0}, {{4, 3, 0}, 3}};
  for (const auto& c : cases) {
    float best = 0;
    for (float t : c.hits) best = nearerHit(best, t);
    EXPECT_EQ(best, c.expected);
  }
}

// Slot 1 has planes at z = 3 and z = -2, and the ray runs from the origin along +z. The positive 3
// wins over -2. Slot 2 has only hits behind the origin, at -2 and -7, so the nearest of them, -2,
// is returned.
TEST_F(Collisions, RayTakesTheNearestHitOverMeshes) {
  putTriangles(*state, 1, {{-1, -1, 3}, {1, -1, 3}, {0, 1, 3}});
  putTriangles(*state, 1, {{-1, -1, -2}, {1, -1, -2}, {0, 1, -2}});
  EXPECT_FLOAT_EQ(cmdCollideRay(1, 0, 0, 0, 0, 0, 0, 1), 3);
  putTriangles(*state, 2, {{-1, -1, -2}, {1, -1, -2}, {0, 1, -2}, {-1, -1, -7}, {1, -1, -7}, {0, 1, -7}});
  EXPECT_FLOAT_EQ(cmdCollideRay(2, 0, 0, 0, 0, 0, 0, 1), -2);
}

// 1 means touching. A centre 1 above the plane with radius 1 reaches its foot point at exactly the
// radius and gives 0. A sphere whose surface passes exactly through p0 (distance 2, radius 2)
// gives 1.
TEST_F(Collisions, SphereTouchesThroughTheFootPointOrAnEdge) {
  const struct {
    const char* name;
    Vec3 centre;
    float radius;
    Number expected;
  } cases[] = {
      {"foot point inside", {0, 0, 0.5f}, 1, 1},
      {"near the bottom edge", {0, -1.5f, 0.5f}, 1, 1},
      {"surface exactly at the plane", {0, 0, 1}, 1, 0},
      {"surface through the first vertex", {-1, -1, -2}, 2, 1},
      {"far away", {10, 10, 10}, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cmdCollideSphere(0, 0, c.centre.x, c.centre.y, c.centre.z, c.radius), c.expected);
  }
}

// Slot 3 is a triangle lying in the y = 0 plane. With the last two arguments 1 and 1, centre
// heights 0.5 and -0.4 touch it, and 0.6 does not.
TEST_F(Collisions, BoxTouchingTheFloorPlaneCountsAndOneAboveDoesNot) {
  putTriangles(*state, 3, {{-1, 0, -1}, {1, 0, -1}, {0, 0, 1}});
  EXPECT_EQ(cmdCollideBox(3, 0, 0, 0.5, 0, 1, 1), 1);
  EXPECT_EQ(cmdCollideBox(3, 0, 0, 0.6, 0, 1, 1), 0);
  EXPECT_EQ(cmdCollideBox(3, 0, 0, -0.4, 0, 1, 1), 1);
}

// The model has only frame 0, so frames -1 and 1 fall outside it. Slot 7 is empty, and slots -1
// and 4096 are also tried. Each of the three queries answers 0 in every one of these cases.
TEST_F(Collisions, FramesOutsideTheModelAndEmptySlotsGiveZero) {
  for (Number frame : {-1.0, 1.0}) {
    SCOPED_TRACE(frame);
    EXPECT_EQ(cmdCollideRay(0, frame, 0, 0, -5, 0, 0, 1), 0);
    EXPECT_EQ(cmdCollideSphere(0, frame, 0, 0, 0.5, 1), 0);
    EXPECT_EQ(cmdCollideBox(0, frame, 0, 0, 0, 1, 1), 0);
  }
  for (Number slot : {7.0, -1.0, 4096.0}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(cmdCollideRay(slot, 0, 0, 0, -5, 0, 0, 1), 0);
    EXPECT_EQ(cmdCollideSphere(slot, 0, 0, 0, 0.5, 1), 0);
    EXPECT_EQ(cmdCollideBox(slot, 0, 0, 0, 0, 1, 1), 0);
  }
}

TEST_F(Collisions, TransformStackPlacesTheModel) {
  // Moved 10 along x and turned 90 degrees about y: the triangle's plane becomes x = 10, and a ray
  // along +x from the origin meets it at 10.
  state->levels[0].translation[0] = 10;
  // The rotation entry holds 90 in its first element and 1 in element 2. This is the turn about y
  // that the comment above describes.
  state->levels[0].rotationCount = 1;
  state->levels[0].rotations[0][0] = 90;
  state->levels[0].rotations[0][2] = 1;
  EXPECT_NEAR(cmdCollideRay(0, 0, 0, 0, 0, 1, 0, 0), 10, 1e-4);
  // The old ray from z = -5 along +z now misses, because the plane has moved to x = 10.
  EXPECT_EQ(cmdCollideRay(0, 0, 0, 0, -5, 0, 0, 1), 0);
  EXPECT_EQ(cmdCollideSphere(0, 0, 10, 0, 0, 0.5), 1);
  EXPECT_EQ(cmdCollideSphere(0, 0, 0, 0, 0, 0.5), 0);
}

// (0,-1,0) is the midpoint of the bottom edge and counts as inside. The corner (-1,-1,0) does not.
TEST(InsideTriangle, EdgesAreInsideCornersOutside) {
  const Vec3 p0{-1, -1, 0}, p1{1, -1, 0}, p2{0, 1, 0};
  EXPECT_TRUE(insideTriangle({0, 0, 0}, p0, p1, p2));
  EXPECT_TRUE(insideTriangle({0, -1, 0}, p0, p1, p2));
  EXPECT_FALSE(insideTriangle({-1, -1, 0}, p0, p1, p2));
  EXPECT_FALSE(insideTriangle({2, 0, 0}, p0, p1, p2));
}

// Collinear corners, and three copies of one point, give triangles of zero area. Both return 0
// rather than a distance.
TEST(RayTriangle, DegenerateTrianglesNeverHit) {
  EXPECT_EQ(rayTriangle({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0.5f, 0, -1}, {0.5f, 0, 0}), 0);
  EXPECT_EQ(rayTriangle({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, -1}, {0, 0, 0}), 0);
}
