// The OBJ converter: faces become triangles with their coordinates and normals; bad indices fail.
#include <gtest/gtest.h>

#include "gfx3d/NormalTable.h"
#include "tools/objconvert/ObjConverter.h"

TEST(ObjConverter, QuadWithNormalsAndTextureBecomesTwoTriangles) {
  const std::string obj =
      "# a unit square facing +z\n"
      "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
      "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
      "vn 0 0 1\n"
      "g square\n"
      "f 1/1/1 2/2/1 3/3/1 -1/-1/-1\n";
  MeshObjectX mesh;
  std::string error;
  ASSERT_TRUE(convertObj(obj, ObjConversion{}, mesh, error)) << error;
  const auto& t = mesh.frames[0].triangles;
  ASSERT_EQ(t.size(), 6u);
  EXPECT_EQ(mesh.frames[0].packed[0].normalIndex, 5);  // table entry (0, 0, 1)
  // OBJ's v runs up; stored flipped, then negated when decoded: t = v - 1 (the same texel).
  EXPECT_FLOAT_EQ(t[2].texCoord[0], 1.0f);
  EXPECT_FLOAT_EQ(t[2].texCoord[1], 0.0f);
  EXPECT_FLOAT_EQ(t[0].texCoord[1], -1.0f);
}

TEST(ObjConverter, FacesWithoutNormalsGetTheirCounterClockwiseFaceNormal) {
  const std::string obj = "v 0 0 0\nv 0 0 1\nv 1 0 0\nf 1 2 3\n";  // seen from +y: counter-clockwise
  MeshObjectX mesh;
  std::string error;
  ASSERT_TRUE(convertObj(obj, ObjConversion{}, mesh, error)) << error;
  EXPECT_EQ(mesh.frames[0].packed[0].normalIndex, nearestNormalIndex(0, 1, 0));
}

TEST(ObjConverter, BadModelsAreRefusedWithAReason) {
  const char* cases[] = {
      "v 0 0 0\nv 1 0 0\nf 1 2 3\n",                              // index beyond the list
      "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2\n",                       // two corners
      "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/9 2 3\n",                   // texture index beyond the list
      "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n",                     // OBJ indices start at 1
      "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -4 1 2\n",                    // counting back past the first
      "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -9223372036854775808 1 2\n",  // the most negative index
      "v 0 0 0\nv 1 0 0\nv 0 1 0\nf a b c\n",
      "v 0 0 0\n",  // no face
  };
  for (const char* obj : cases) {
    SCOPED_TRACE(obj);
    MeshObjectX mesh;
    std::string error;
    EXPECT_FALSE(convertObj(obj, ObjConversion{}, mesh, error));
    EXPECT_FALSE(error.empty());
  }
}
