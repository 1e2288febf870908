// World files: the lists they give, and loading one into a slot through the object loader.
#include <gtest/gtest.h>

#include "Gfx3dTestSupport.h"
#include "commands/gfx3d/ObjectCommands.h"
#include "gfx3d/ModelFile.h"
#include "gfx3d/ObjectBuilder.h"
#include "gfx3d/WorldFile.h"

TEST(WorldFile, ListsTexturesObjectsAndTheirTextureNumbers) {
  const std::string text =
      ";DDW a world\r\n"
      "[Textures]\r\n"
      "count = 2\r\n"
      "1=wall.bmp\r\n"
      "2=floor.png\r\n"
      "[objects]\n"
      "COUNT=4\n"
      "1=a.ddd\n1ta=2\n1tb=1\n"
      "2=b.ddd\n2ta=0\n2tb=-3\n"
      "3=c.ddd\n"
      "4=sub/d.ddd\n4ta=\n";
  WorldDescription world;
  // The base directory runs up to and including the last slash or backslash; section and key names
  // match in any case, and CRLF line ends and spaces around = are accepted.
  ASSERT_TRUE(parseWorldFile("levels\\one/world.ddw", text.data(), text.size(), world));
  EXPECT_EQ(world.baseDirectory, "levels\\one/");
  EXPECT_EQ(world.textures, (std::vector<std::string>{"wall.bmp", "floor.png"}));
  ASSERT_EQ(world.objects.size(), 4u);
  const struct {
    const char* file;
    int32_t a, b;
  } expected[] = {{"a.ddd", 1, 0}, {"b.ddd", 0, -3}, {"c.ddd", 0, 0}, {"sub/d.ddd", 0, 0}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(world.objects[i].file, expected[i].file);
    EXPECT_EQ(world.objects[i].textureA, expected[i].a);
    EXPECT_EQ(world.objects[i].textureB, expected[i].b);
  }
}

TEST(WorldFile, AbsurdCountsAreRefused) {
  // A count of 100000000 objects and a negative texture count both make parsing fail.
  for (const char* text : {";DDW\n[objects]\ncount=100000000\n", ";DDW\n[textures]\ncount=-2\n"}) {
    WorldDescription world;
    EXPECT_FALSE(parseWorldFile("w", text, std::strlen(text), world)) << text;
  }
}

TEST(WorldFile, LoadObjectFillsTheSlotFromTheWorldItNames) {
  InstalledState state;
  TempDirectory dir;
  // Builds a three-vertex object in slot 9 and saves it, so the world has a real model file to
  // list twice.
  startObject(*state, 9);
  for (int i = 0; i < 3; ++i) addVertex(*state, static_cast<float>(i), static_cast<float>(i % 2), 0, 0, 0, 0xFF);
  endObject(*state);
  ASSERT_TRUE(saveModel(*state->slot(9)->meshes[0], dir.file("part.ddd").c_str()));
  // The second entry's ta=3 comes back as textureA 2, and the vertex count over both meshes is 3 +
  // 3 = 6.
  dir.write("scene.ddw", ";DDW\n[objects]\ncount=2\n1=part.ddd\n2=part.ddd\n2ta=3\n");

  testing::internal::CaptureStdout();
  const Number loaded = cmdLoadObject(dir.file("scene.ddw").c_str(), 4);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(loaded, 1);
  const ObjectSlot& slot = *state->slot(4);
  EXPECT_TRUE(slot.inUse);
  EXPECT_TRUE(slot.isWorld);
  ASSERT_EQ(slot.meshes.size(), 2u);
  EXPECT_EQ(slot.meshes[1]->textureA, 2);
  EXPECT_EQ(cmdCountObjectVertices(4), 6);

  // The same file loaded as a plain model fills a plain slot; a missing file leaves it alone.
  testing::internal::CaptureStdout();
  // Loading the model file itself replaces the world with a plain 3-vertex slot; the missing file
  // returns 0 and leaves those 3 vertices.
  EXPECT_EQ(cmdLoadObject(dir.file("part.ddd").c_str(), 4), 1);
  EXPECT_EQ(cmdLoadObject(dir.file("missing.ddd").c_str(), 4), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(state->slot(4)->isWorld);
  EXPECT_EQ(cmdCountObjectVertices(4), 3);
}
