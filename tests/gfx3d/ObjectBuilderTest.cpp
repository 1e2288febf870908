// Object building: markers, colours, the end of an object and the generated normals.
#include <gtest/gtest.h>

#include "Gfx3dTestSupport.h"
#include "commands/gfx3d/ObjectCommands.h"
#include "gfx3d/NormalTable.h"
#include "gfx3d/ObjectBuilder.h"

namespace {

class ObjectBuilding : public testing::Test {
 protected:
  // Reads the first mesh of slot n without checking it, so a test must have started an object in
  // that slot first.
  MeshObjectX& mesh(int32_t n = 1) { return *state->slot(n)->meshes[0]; }
  // Three white corners at (0,0,0), (1,0,0) and (0,1,0), the smallest input that makes one
  // triangle.
  void addTriangleCorners() {
    cmdAddVertex(0, 0, 0, 0, 0, 0xFFFFFF);
    cmdAddVertex(1, 0, 0, 0, 0, 0xFFFFFF);
    cmdAddVertex(0, 1, 0, 0, 0, 0xFFFFFF);
  }
  // Each test gets its own installed state, so the slots and the building slot start fresh.
  InstalledState state;
};

}  // namespace

TEST_F(ObjectBuilding, ThreeVerticesMakeOneStripTriangle) {
  cmdStartObject(1);
  addTriangleCorners();
  cmdEndObject();
  EXPECT_TRUE(state->slot(1)->inUse);
  // Four packed records for three vertices: packed[0] is the strip marker, then one record per
  // vertex.
  EXPECT_EQ(mesh().frames[0].packed.size(), 4u);
  EXPECT_EQ(mesh().palette[0], kMarkerStrip);
  EXPECT_EQ(mesh().frames[0].triangles.size(), 3u);
  EXPECT_EQ(state->buildingSlot, -1);
}

TEST_F(ObjectBuilding, ColourMinusOneStartsIndependentTriangles) {
  cmdStartObject(1);
  // Colour -1 adds no vertex record but switches to independent triangles: 1 strip marker + 1
  // triangles marker + 6 vertices = 8 records, and six vertices make two triangles, so six
  // triangle entries.
  cmdAddVertex(0, 0, 0, 0, 0, -1);
  for (int i = 0; i < 6; ++i) cmdAddVertex(i, i % 2, i / 3, 0, 0, 0x00FF00);
  cmdEndObject();
  const MeshObjectX& m = mesh();
  ASSERT_EQ(m.frames[0].packed.size(), 8u);
  EXPECT_EQ(m.palette[m.frames[0].packed[0].colourIndex], kMarkerStrip);
  EXPECT_EQ(m.palette[m.frames[0].packed[1].colourIndex], kMarkerTriangles);
  EXPECT_EQ(m.frames[0].triangles.size(), 6u);
}

TEST_F(ObjectBuilding, ColourComponentsArePackedAt253) {
  cmdStartObject(1);
  // The highest byte is blue (blue 1.0, red 0.0), and 255 is packed as 0xFD. The last expanded
  // vertex is read while the object is still being built.
  cmdAddVertex(0, 0, 0, 0, 0, 0x00FF0000);
  const RenderVertex& v = mesh().frames[0].expanded.back();
  EXPECT_FLOAT_EQ(v.blue, 1.0f);
  EXPECT_FLOAT_EQ(v.red, 0.0f);
  EXPECT_EQ(static_cast<uint32_t>(v.packedColour), 0x00FD0000u);
}

TEST_F(ObjectBuilding, EndWithoutAnObjectChangesNothing) {
  cmdStartObject(1);
  addTriangleCorners();
  cmdEndObject();
  const std::vector<PackedVertex> before = mesh().frames[0].packed;
  // Ending again and adding a vertex with no object being built must leave the finished mesh as it
  // was.
  cmdEndObject();
  cmdAddVertex(5, 5, 5, 0, 0, 0);
  EXPECT_EQ(mesh().frames[0].packed.size(), before.size());
  EXPECT_EQ(state->buildingSlot, -1);
}

TEST_F(ObjectBuilding, FewerThanThreeVerticesLeaveTheSlotWithoutGeometry) {
  cmdStartObject(1);
  cmdAddVertex(0, 0, 0, 0, 0, 0);
  cmdEndObject();
  EXPECT_TRUE(mesh().frames.empty());
}

// kObjectSlotCount is one past the table and -1 is below it; neither starts building, and
// cmdNewStrip does nothing without an object.
TEST_F(ObjectBuilding, SlotOutsideTheTableBuildsNothing) {
  cmdStartObject(kObjectSlotCount);
  addTriangleCorners();
  cmdEndObject();
  EXPECT_EQ(state->buildingSlot, -1);
  cmdStartObject(-1);
  cmdNewStrip();
  EXPECT_EQ(state->buildingSlot, -1);
}

// The face normal (w2 - w1) x (w1 - w0) of (0,0,0) (1,0,0) (0,1,0) points along -z: entry 84.
TEST_F(ObjectBuilding, EffectVariantDecidesTheGeneratedNormals) {
  const struct {
    int32_t variant;
    uint8_t expected;
  } cases[] = {{0, 0}, {1, 84}, {2, 84}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variant);
    state->effectVariant = c.variant;
    cmdStartObject(1);
    addTriangleCorners();
    cmdEndObject();
    const auto& packed = mesh().frames[0].packed;
    // Starts at 1 to skip the marker record in packed[0].
    for (size_t k = 1; k < packed.size(); ++k) EXPECT_EQ(packed[k].normalIndex, c.expected) << k;
    EXPECT_FLOAT_EQ(mesh().frames[0].triangles[0].normal[2], c.expected == 84 ? -1.0f : kNormalTable[0][2]);
  }
}

// Two strips sharing the position (1, 0, 0), folded like a roof: merging by position gives both
// records there one normal; without merging each keeps its own strip's.
TEST_F(ObjectBuilding, MergedNormalsAreSharedByRecordsAtOnePosition) {
  // Each call rebuilds slot 1. Records are 0 marker, 1-3 first strip, 4 the new strip marker, 5-7
  // second strip, so packed[2] and packed[5] both lie at (1,0,0).
  const auto build = [&](int32_t variant) {
    state->effectVariant = variant;
    cmdStartObject(1);
    cmdAddVertex(0, 0, 0, 0, 0, 0xFFFFFF);
    cmdAddVertex(1, 0, 0, 0, 0, 0xFFFFFF);
    cmdAddVertex(0, 1, 0, 0, 0, 0xFFFFFF);
    cmdNewStrip();
    cmdAddVertex(1, 0, 0, 0, 0, 0xFFFFFF);
    cmdAddVertex(2, 0, 0, 0, 0, 0xFFFFFF);
    cmdAddVertex(1, 0, 1, 0, 0, 0xFFFFFF);
    cmdEndObject();
    const auto& packed = mesh().frames[0].packed;
    return std::pair<uint8_t, uint8_t>(packed[2].normalIndex, packed[5].normalIndex);
  };
  const auto merged = build(2);
  EXPECT_EQ(merged.first, merged.second);
  const auto separate = build(1);
  EXPECT_NE(separate.first, separate.second);
  // Unmerged, the first strip keeps its own -z face normal, entry 84.
  EXPECT_EQ(separate.first, 84);
}
