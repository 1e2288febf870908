// Model files: the normal table, binary load/save, the text model, bad files, triangle building.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "Gfx3dTestSupport.h"
#include "commands/gfx3d/ObjectCommands.h"
#include "gfx3d/ModelFile.h"
#include "gfx3d/NormalTable.h"
#include "gfx3d/ObjectBuilder.h"
#include "gfx3d/TextModel.h"

namespace {

// A valid binary model: one frame, a strip marker and three vertices, texture coordinates.
Bytes smallModel() {
  // The header holds the magic word, version 1.02 as a double, then the counts: 1 frame, 2 palette
  // values and 4 texture coordinates, in the order that the header lambda below names them.
  Bytes b;
  b.u32(kModelMagic).f64(1.02).i32(1).i32(2).i32(4);
  // Palette entry 0 is the strip marker and entry 1 is the colour 0x000000FF.
  b.u32(kMarkerStrip).u32(0x000000FF);
  // Four (u, v) pairs follow: u is 0, 0.25, 0.5 or 0.75, and v is always 0.5.
  for (int i = 0; i < 4; ++i) b.f32(0.25f * i).f32(0.5f);
  // The frame holds 4 records, preceded by six floats, 0 0 0 and then 1 1 1. Under these, byte 10
  // decodes to position 10, as the load test checks.
  b.i32(4).f32(0).f32(0).f32(0).f32(1).f32(1).f32(1);
  // The record fields are x, y, z, normal index and colour index. The first record uses palette
  // entry 0, the strip marker. The other three use normal 84 and colour 1.
  b.record(0, 0, 0, 0, 0).record(0, 0, 0, 84, 1).record(10, 0, 0, 84, 1).record(0, 10, 0, 84, 1);
  return b;
}

// The loader reports problems on standard output, so that output is captured and returned for
// comparison. "model.ddd" is the name the error lines print.
std::string loadOutput(MeshObject& mesh, const Bytes& bytes, bool& ok) {
  testing::internal::CaptureStdout();
  ok = loadModelBytes(mesh, bytes.bytes(), bytes.data.size(), "model.ddd", false);
  return testing::internal::GetCapturedStdout();
}

}  // namespace

// All 162 entries must be distinct unit vectors. Entry 84 is (0, 0, -1), which the model tests use
// as their normal.
TEST(NormalTable, HoldsUnitVectorsWithTheKnownEntries) {
  std::set<std::array<float, 3>> distinct;
  for (const auto& n : kNormalTable) {
    EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0, 1e-5);
    distinct.insert(n);
  }
  EXPECT_EQ(distinct.size(), 162u);
  EXPECT_EQ(kNormalTable[0], (std::array<float, 3>{-0.525731f, 0.0f, 0.850651f}));
  EXPECT_EQ(kNormalTable[84], (std::array<float, 3>{0.0f, 0.0f, -1.0f}));
  EXPECT_EQ(kNormalTable[161], (std::array<float, 3>{-0.688191f, -0.587785f, -0.425325f}));
}

// An input vector is normalised before matching, so (0,0,-7) still finds entry 84. Every exact
// entry maps back to its own index, and the zero vector falls to entry 0.
TEST(NormalTable, NearestIndexFindsExactEntriesAndMapsZeroToEntryZero) {
  EXPECT_EQ(nearestNormalIndex(0, 0, -1), 84);
  EXPECT_EQ(nearestNormalIndex(0, 0, -7), 84);  // normalised first
  EXPECT_EQ(nearestNormalIndex(0, 0, 0), 0);
  for (int k = 0; k < kNormalCount; ++k) {
    SCOPED_TRACE(k);
    const auto& t = kNormalTable[k];
    EXPECT_EQ(nearestNormalIndex(t[0], t[1], t[2]), k);
  }
}

// Four packed records give three triangle vertices, because the marker record is dropped. Vertex 1
// comes from the record at x = 10 and takes texture entry 2, so u = 0.5 and v = 0.5 negated.
// Colour 0x000000FF yields red 1.0, and a non-white colour sets hasColours.
TEST(BinaryModel, LoadsRecordsPaletteAndTextureCoordinates) {
  MeshObjectX mesh;
  bool ok;
  const std::string output = loadOutput(mesh, smallModel(), ok);
  ASSERT_TRUE(ok) << output;
  EXPECT_TRUE(mesh.normalsReady);
  ASSERT_EQ(mesh.frames.size(), 1u);
  EXPECT_EQ(mesh.frames[0].packed.size(), 4u);
  EXPECT_EQ(mesh.palette, (std::vector<uint32_t>{kMarkerStrip, 0x000000FF}));
  buildTriangles(mesh);
  ASSERT_EQ(mesh.frames[0].triangles.size(), 3u);
  const RenderVertex& v = mesh.frames[0].triangles[1];
  EXPECT_FLOAT_EQ(v.position[0], 10.0f);
  EXPECT_FLOAT_EQ(v.texCoord[0], 0.5f);
  EXPECT_FLOAT_EQ(v.texCoord[1], -0.5f);  // v is negated
  EXPECT_FLOAT_EQ(v.normal[2], -1.0f);
  EXPECT_FLOAT_EQ(v.red, 1.0f);
  EXPECT_EQ(v.packedColour, 253);
  EXPECT_TRUE(mesh.hasColours);
}

// The version's eight bytes are written with their two 32-bit words in the other order. The whole
// message is checked, not just the read-error tail.
TEST(BinaryModel, SwappedVersionWordsAreRejected) {
  Bytes b;
  b.u32(kModelMagic);
  for (uint8_t byte : {0xEB, 0x51, 0xF0, 0x3F, 0x52, 0xB8, 0x1E, 0x85}) b.data.push_back(static_cast<char>(byte));
  b.i32(0).i32(0).i32(0);
  MeshObjectX mesh;
  bool ok;
  EXPECT_EQ(loadOutput(mesh, b, ok), "Wrong .ddd version.\n# read error\nmodel.ddd\n");
  EXPECT_FALSE(ok);
  EXPECT_TRUE(mesh.frames.empty());
}

// Files that must each fail cleanly, leaving the mesh empty.
struct BadModel {
  const char* name;
  // The name also serves as the gtest parameter name.
  Bytes bytes;
};

// Every case starts from header(frames, palette, texture count). Each case is wrong in exactly one
// way.
std::vector<BadModel> badModels() {
  std::vector<BadModel> cases;
  const auto header = [](int32_t frames, int32_t palette, int32_t tex) {
    Bytes b;
    b.u32(kModelMagic).f64(1.02).i32(frames).i32(palette).i32(tex);
    return b;
  };
  cases.push_back({"truncated header", header(1, 1, 0)});
  // 20 bytes keep the 4-byte magic, the 8-byte version and only two of the three 4-byte counts.
  cases.back().bytes.data.resize(20);
  // One million palette values would need 4,000,000 bytes that the file does not have.
  cases.push_back({"palette count beyond the file", header(1, 1000000, 0)});
  cases.push_back({"negative palette count", header(1, -1, 0)});
  // 0x10000000 coordinates at 8 bytes each come to 2^31 bytes, far beyond the file.
  cases.push_back({"texture coordinates beyond the file", header(1, 0, 0x10000000)});
  {
    // The largest int32 frame count, with just one palette value present.
    Bytes b = header(0x7FFFFFFF, 1, 0);
    b.u32(0xFF);
    cases.push_back({"frame count beyond the file", b});
  }
  {
    Bytes b = header(1, 1, 0);
    // The record count claims 1000, but only one record follows.
    b.u32(0xFF).i32(1000).f32(0).f32(0).f32(0).f32(1).f32(1).f32(1).record(1, 2, 3, 4, 0);
    cases.push_back({"record count beyond the file", b});
  }
  {
    Bytes b = header(1, 1, 0);
    // Colour index 1 is one past the single palette entry.
    b.u32(0xFF).i32(1).f32(0).f32(0).f32(0).f32(1).f32(1).f32(1).record(1, 2, 3, 4, 1);
    cases.push_back({"colour index beyond the palette", b});
  }
  {
    Bytes b = header(1, 1, 0);
    // Normal index 162 is one past the last table entry, 161.
    b.u32(0xFF).i32(1).f32(0).f32(0).f32(0).f32(1).f32(1).f32(1).record(1, 2, 3, 162, 0);
    cases.push_back({"normal index beyond the table", b});
  }
  {
    // One texture pair is present for two records.
    Bytes b = header(1, 1, 1);
    b.u32(0xFF).f32(0).f32(0);
    b.i32(2).f32(0).f32(0).f32(0).f32(1).f32(1).f32(1).record(1, 2, 3, 4, 0).record(1, 2, 3, 4, 0);
    cases.push_back({"fewer texture coordinates than records", b});
  }
  {
    // The first frame has one record and the second has two.
    Bytes b = header(2, 1, 0);
    b.u32(0xFF);
    b.i32(1).f32(0).f32(0).f32(0).f32(1).f32(1).f32(1).record(1, 2, 3, 4, 0);
    b.i32(2).f32(0).f32(0).f32(0).f32(1).f32(1).f32(1).record(1, 2, 3, 4, 0).record(1, 2, 3, 4, 0);
    cases.push_back({"frames with different record counts", b});
  }
  cases.push_back({"empty file", Bytes{}});
  return cases;
}

class BadBinaryModel : public testing::TestWithParam<BadModel> {};

// Each bad file prints the read-error line and the file name. Frames, palette and texU must all
// end up empty, so nothing from a partial read remains.
TEST_P(BadBinaryModel, FailsWithReadErrorAndLeavesTheMeshEmpty) {
  MeshObjectX mesh;
  bool ok;
  const std::string output = loadOutput(mesh, GetParam().bytes, ok);
  EXPECT_FALSE(ok);
  EXPECT_NE(output.find("# read error\nmodel.ddd\n"), std::string::npos) << output;
  EXPECT_TRUE(mesh.frames.empty());
  EXPECT_TRUE(mesh.palette.empty());
  EXPECT_TRUE(mesh.texU.empty());
}

// Non-alphanumeric characters in the case name are turned into '_'. gtest accepts only letters,
// digits and underscores in parameter names.
INSTANTIATE_TEST_SUITE_P(Files, BadBinaryModel, testing::ValuesIn(badModels()),
                         [](const testing::TestParamInfo<BadModel>& info) {
                           std::string name = info.param.name;
                           // The cast to unsigned char keeps isalnum defined for bytes above 127.
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// The palette is the strip marker followed by the values 1..299. A record's colour index is one
// byte, so it can address entries 0..255 only. The record using index 255 gets value 255, the same
// 0x0000FF as in the small model. The load must print nothing.
TEST(BinaryModel, PaletteOfMoreThan256ValuesIsAcceptedAndItsFirst256Addressed) {
  Bytes b;
  b.u32(kModelMagic).f64(1.02).i32(1).i32(300).i32(0);
  b.u32(kMarkerStrip);
  for (uint32_t i = 1; i < 300; ++i) b.u32(i);
  b.i32(4).f32(0).f32(0).f32(0).f32(1).f32(1).f32(1);
  b.record(0, 0, 0, 0, 0).record(0, 0, 0, 84, 255).record(10, 0, 0, 84, 1).record(0, 10, 0, 84, 1);
  MeshObjectX mesh;
  bool ok;
  const std::string output = loadOutput(mesh, b, ok);
  ASSERT_TRUE(ok) << output;
  EXPECT_EQ(output, "");
  EXPECT_EQ(mesh.palette.size(), 300u);
  buildTriangles(mesh);
  ASSERT_EQ(mesh.frames[0].triangles.size(), 3u);
  EXPECT_EQ(mesh.frames[0].triangles[0].packedColour, 253);  // entry 255 holds 0x0000FF
  EXPECT_FLOAT_EQ(mesh.frames[0].triangles[0].red, 1.0f);
}

// The texture count is 0 and the palette holds only white. With no marker record, three records
// still give three triangle entries, each with u = 0.
TEST(BinaryModel, FileWithoutTextureCoordinatesGetsZeroCoordinates) {
  Bytes b;
  b.u32(kModelMagic).f64(1.02).i32(1).i32(1).i32(0).u32(0x00FFFFFF);
  b.i32(3).f32(0).f32(0).f32(0).f32(1).f32(1).f32(1).record(0, 0, 0, 0, 0).record(1, 0, 0, 0, 0).record(0, 1, 0, 0, 0);
  MeshObjectX mesh;
  bool ok;
  loadOutput(mesh, b, ok);
  ASSERT_TRUE(ok);
  buildTriangles(mesh);
  ASSERT_EQ(mesh.frames[0].triangles.size(), 3u);
  EXPECT_EQ(mesh.frames[0].triangles[2].texCoord[0], 0.0f);
  EXPECT_FALSE(mesh.hasColours);  // only white
}

// The object in slot 3 is built from four vertices through startObject, addVertex and endObject.
// After saving and loading, the palette, texture tables and every packed field must match. The
// built triangles must match byte for byte.
TEST(BinaryModel, SaveThenLoadGivesTheSameModel) {
  InstalledState state;
  startObject(*state, 3);
  addVertex(*state, -1, -1, 0, 0, 0, 0x0000FF);
  addVertex(*state, 1, -1, 0, 1, 0, 0x00FF00);
  addVertex(*state, 0, 1, 2, 0.5f, 1, 0xFF0000);
  addVertex(*state, 2, 1, 2, 0.75f, 1, 0xFF0000);
  endObject(*state);
  const MeshObjectX& original = *state->slot(3)->meshes[0];

  TempDirectory dir;
  ASSERT_TRUE(saveModel(original, dir.file("saved.ddd").c_str()));
  MeshObjectX loaded;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(loadModel(loaded, dir.file("saved.ddd").c_str(), false));
  testing::internal::GetCapturedStdout();
  buildTriangles(loaded);
  EXPECT_EQ(loaded.palette, original.palette);
  EXPECT_EQ(loaded.texU, original.texU);
  EXPECT_EQ(loaded.texV, original.texV);
  ASSERT_EQ(loaded.frames.size(), 1u);
  ASSERT_EQ(loaded.frames[0].packed.size(), original.frames[0].packed.size());
  for (size_t k = 0; k < loaded.frames[0].packed.size(); ++k) {
    SCOPED_TRACE(k);
    const PackedVertex& a = loaded.frames[0].packed[k];
    const PackedVertex& b = original.frames[0].packed[k];
    EXPECT_EQ(std::tie(a.x, a.y, a.z, a.normalIndex, a.colourIndex),
              std::tie(b.x, b.y, b.z, b.normalIndex, b.colourIndex));
  }
  // Four vertices build six entries, which is two triangles.
  ASSERT_EQ(loaded.frames[0].triangles.size(), 6u);
  EXPECT_EQ(
      0, std::memcmp(loaded.frames[0].triangles.data(), original.frames[0].triangles.data(), 6 * sizeof(RenderVertex)));
}

// On Linux, every write to /dev/full fails for lack of space. saveModel must return false rather
// than report success.
TEST(BinaryModel, AWriteThatFailsIsAFailedSave) {
  InstalledState state;
  startObject(*state, 0);
  for (int i = 0; i < 3; ++i) addVertex(*state, static_cast<float>(i), 0, 0, 0, 0, 0xFFFFFF);
  endObject(*state);
  testing::internal::CaptureStdout();
  const bool saved = saveModel(*state->slot(0)->meshes[0], "/dev/full");  // every write: no space
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(saved);
}

// Only "Model.DDD" exists, holding 3 bytes. Saving to "model.ddd" must overwrite that file rather
// than create a second one. A size above 3 shows that the model replaced the old text.
TEST(BinaryModel, SavingToANameThatExistsInAnotherCaseWritesThatFile) {
  InstalledState state;
  startObject(*state, 0);
  for (int i = 0; i < 3; ++i) addVertex(*state, static_cast<float>(i), static_cast<float>(i * i), 0, 0, 0, 0xFFFFFF);
  endObject(*state);
  TempDirectory dir;
  dir.write("Model.DDD", "old");
  testing::internal::CaptureStdout();
  const bool saved = saveModel(*state->slot(0)->meshes[0], dir.file("model.ddd").c_str());
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(saved);
  EXPECT_FALSE(std::filesystem::exists(dir.file("model.ddd")));
  EXPECT_GT(std::filesystem::file_size(dir.file("Model.DDD")), 3u);
}

// The text holds the tag, the version, 0 texture entries and one colour, 255 0 0, with a
// four-corner face given as (vertex, texture) pairs. Then come one frame and four positions. The
// palette ends up as the fan marker followed by the face's colour value.
TEST(TextModel, SquareFaceBecomesTwoTrianglesOfAFan) {
  const std::string text =
      "DDDA 1.0 # a comment ends the token\n"
      "0\n"
      "1  255 0 0  4  0 0 1 0 2 0 3 0\n"
      "1  4  0 0 0  1 0 0  1 1 0  0 1 0\n";
  TextModel model;
  // Text goes through four steps in order: load, convert to expanded vertices, compress to packed
  // bytes, and build triangles.
  ASSERT_TRUE(loadModelText(model, text.data(), text.size()));
  MeshObjectX mesh;
  ASSERT_TRUE(convertText(model, mesh));
  ASSERT_TRUE(compressFrames(mesh));
  buildTriangles(mesh);
  const auto& t = mesh.frames[0].triangles;
  ASSERT_EQ(t.size(), 6u);
  // (a, b, c), (a, c, d)
  const float expected[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    // Both ends of an axis quantise exactly (bytes 0 and 255).
    EXPECT_NEAR(t[k].position[0], expected[k][0], 1e-6);
    EXPECT_NEAR(t[k].position[1], expected[k][1], 1e-6);
  }
  EXPECT_EQ(mesh.palette, (std::vector<uint32_t>{kMarkerFan, 0x0000FD}));
}

// From version 1.1 on, each vertex has six numbers: position, then normal. Here there are three
// vertices, all with normal (0,0,1). Version 1.2 is refused.
TEST(TextModel, VersionDecidesWhetherVerticesCarryNormals) {
  const std::string withNormals = "DDDA 1.1 0 1 9 9 9 3 0 0 1 0 2 0 1 3 0 0 0 0 0 1 1 0 0 0 0 1 0 1 0 0 0 1";
  TextModel model;
  ASSERT_TRUE(loadModelText(model, withNormals.data(), withNormals.size()));
  ASSERT_EQ(model.frameCount(), 1u);
  ASSERT_EQ(model.frame(0).size(), 3u);
  EXPECT_FLOAT_EQ(model.frame(0)[1].position[0], 1.0f);
  EXPECT_FLOAT_EQ(model.frame(0)[2].normal[2], 1.0f);

  const std::string tooNew = "DDDA 1.2 0 0 0";
  EXPECT_FALSE(loadModelText(model, tooNew.data(), tooNew.size()));
}

// In 1.0 text the vertices have only positions. The expanded list holds the marker entry plus
// three vertices.
TEST(TextModel, NormalsBelowVersionOneOneComeFromTheFaces) {
  // One triangle (0,0,0) (1,0,0) (0,1,0): the face normal (c - b) x (b - a) points along -z.
  const std::string text = "DDDA 1.0 0 1 255 255 255 3 0 0 1 0 2 0 1 3 0 0 0 1 0 0 0 1 0";
  TextModel model;
  ASSERT_TRUE(loadModelText(model, text.data(), text.size()));
  MeshObjectX mesh;
  ASSERT_TRUE(convertText(model, mesh));
  ASSERT_EQ(mesh.frames[0].expanded.size(), 4u);
  EXPECT_LT(mesh.frames[0].expanded[1].normal[2], 0.0f);
  compressFrames(mesh);
  // After compression, all three vertices take normal entry 84, which is (0,0,-1).
  for (size_t k = 1; k < 4; ++k) EXPECT_EQ(mesh.frames[0].packed[k].normalIndex, 84) << k;
}

TEST(TextModel, BadTextsFail) {
  const char* cases[] = {
      "",                              // empty
      "DDDX 1.0 0 0 0",                // wrong tag
      "DDDA 1.0 5 0 0",                // texture table cut short
      "DDDA 1.0 -1 0 0",               // negative count
      "DDDA 1.0 0 99999999 1",         // count larger than the text
      "DDDA 1.0 0 1 1 2 3 3 0 0 1 0",  // face cut short
      "DDDA 1.0 0 0 1 3 0 0 0 1 0 0",  // frame cut short
      "DDDA nan 0 0 0",                // version is not a number
  };
  // Every text in the list must make loadModelText return false.
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    TextModel model;
    EXPECT_FALSE(loadModelText(model, text, std::strlen(text)));
  }
}

// Text bytes are given to the same loadModelBytes as binary files. Each bad index must produce
// exactly the read-error lines and an empty mesh.
TEST(TextModel, FacesNamingMissingVerticesOrTextureEntriesFailTheLoad) {
  const char* cases[] = {
      "DDDA 1.0 0 1 1 2 3 3 0 0 1 0 3 0 1 3 0 0 0 1 0 0 0 1 0",      // vertex 3 of 3
      "DDDA 1.0 0 1 1 2 3 3 0 0 1 0 -1 0 1 3 0 0 0 1 0 0 0 1 0",     // negative vertex
      "DDDA 1.0 1 0 0 1 1 2 3 3 0 0 1 1 2 0 1 3 0 0 0 1 0 0 0 1 0",  // texture 1 of 1
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    MeshObjectX mesh;
    bool ok;
    Bytes b;
    b.data = text;
    const std::string output = loadOutput(mesh, b, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(output, "# read error\nmodel.ddd\n");
    EXPECT_TRUE(mesh.frames.empty());
  }
}

// The text has 300 colours, each with one three-corner face. Unlike the 300-value binary palette
// above, this load fails.
TEST(TextModel, MoreThan256ColoursFailTheLoad) {
  std::string text = "DDDA 1.0 0 300";
  for (int i = 0; i < 300; ++i)
    text += " " + std::to_string(i % 20 * 12) + " " + std::to_string(i / 20 * 12) + " 0 3 0 0 1 0 2 0";
  text += " 1 3 0 0 0 1 0 0 0 1 0";
  MeshObjectX mesh;
  bool ok;
  Bytes b;
  b.data = text;
  loadOutput(mesh, b, ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(mesh.frames.empty());
}

// x is always 3, so that axis has no span: its scale is 1 and every byte is 0. y runs 0..10,
// giving a scale of 10/255; 5 lands on byte 127 and 10 on byte 255. The expanded list is emptied
// once packed.
TEST(CompressFrames, FlatAxisGetsScaleOneAndByteZero) {
  MeshObjectX mesh;
  mesh.frames.emplace_back();
  for (float y : {0.0f, 5.0f, 10.0f}) {
    RenderVertex v;
    v.position[0] = 3.0f;
    v.position[1] = y;
    setVertexColour(v, 0xFFFFFF);
    mesh.frames[0].expanded.push_back(v);
  }
  compressFrames(mesh);
  EXPECT_EQ(mesh.frames[0].scale[0], 1.0f);
  EXPECT_FLOAT_EQ(mesh.frames[0].scale[1], 10.0f / 255.0f);
  for (const PackedVertex& p : mesh.frames[0].packed) EXPECT_EQ(p.x, 0);
  EXPECT_EQ(mesh.frames[0].packed[1].y, 127);
  EXPECT_EQ(mesh.frames[0].packed[2].y, 255);
  EXPECT_TRUE(mesh.frames[0].expanded.empty());
}

// The smallest and largest coordinate of an axis quantise to bytes 0 and 255, so a model keeps its
// size; spans chosen so that the float form of the byte falls just short of 255.
struct AxisSpan {
  const char* name;
  float low, high;
};

class AxisQuantisation : public testing::TestWithParam<AxisSpan> {};

// Low, middle and high must land on bytes 0, 127 and 255. Decoding byte 255 must give back high,
// within a tolerance that grows with its size.
TEST_P(AxisQuantisation, EndsGiveBytesZeroAndTwoHundredFiftyFive) {
  MeshObjectX mesh;
  mesh.frames.emplace_back();
  const float middle = (GetParam().low + GetParam().high) / 2;
  for (float x : {GetParam().low, middle, GetParam().high}) {
    RenderVertex v;
    v.position[0] = x;
    setVertexColour(v, 0xFFFFFF);
    mesh.frames[0].expanded.push_back(v);
  }
  compressFrames(mesh);
  const auto& packed = mesh.frames[0].packed;
  EXPECT_EQ(packed[0].x, 0);
  EXPECT_EQ(packed[1].x, 127);
  EXPECT_EQ(packed[2].x, 255);
  // Decoding subtracts the offset (in byte units) from the byte and multiplies by the scale.
  const float decodedHigh = (255.0f - mesh.frames[0].offset[0]) * mesh.frames[0].scale[0];
  EXPECT_NEAR(decodedHigh, GetParam().high, 1e-5 * (std::fabs(GetParam().high) + 1));
}

// The spans range from a thousandth wide to 5003 wide, and include negative ends.
INSTANTIATE_TEST_SUITE_P(Spans, AxisQuantisation,
                         testing::ValuesIn(std::vector<AxisSpan>{{"zeroToOne", 0.0f, 1.0f},
                                                                 {"zeroToTen", 0.0f, 10.0f},
                                                                 {"minusOneToOne", -1.0f, 1.0f},
                                                                 {"oddSpan", 0.3f, 7.7f},
                                                                 {"negativeSpan", -123.4f, 56.7f},
                                                                 {"tinySpan", 0.001f, 0.002f},
                                                                 {"wideSpan", -5000.0f, 3.0f}}),
                         [](const testing::TestParamInfo<AxisSpan>& info) { return info.param.name; });

// Palette entries 0, 2 and 3 are the strip, triangles and fan markers, and entry 1 is white. The
// strip 1..6 gives (1,2,3), (3,2,4), (3,4,5), (5,4,6), so every second triangle swaps its first
// two vertices. The fan 10..13 gives (10,11,12) and (10,12,13). The two vertices left in triangles
// mode make no triangle and are dropped, leaving 18 entries.
TEST(BuildTriangles, StripAlternatesTheWindowAndMarkersSwitchMode) {
  MeshObjectX mesh;
  mesh.palette = {kMarkerStrip, 0x00FFFFFF, kMarkerTriangles, kMarkerFan};
  mesh.frames.emplace_back();
  auto& packed = mesh.frames[0].packed;
  // Only x (the first field) and the colour index (the last) vary. Every other field stays 0.
  const auto add = [&](uint8_t x, uint8_t colour) { packed.push_back(PackedVertex{x, 0, 0, 0, 0, 0, colour}); };
  add(0, 0);  // strip a..f
  for (uint8_t x = 1; x <= 6; ++x) add(x, 1);
  add(0, 3);  // fan p, q, r, s
  for (uint8_t x = 10; x <= 13; ++x) add(x, 1);
  add(0, 2);  // two vertices of an unfinished triangle
  add(20, 1);
  add(21, 1);
  buildTriangles(mesh);
  std::vector<int> xs;
  for (const RenderVertex& v : mesh.frames[0].triangles) xs.push_back(static_cast<int>(v.position[0]));
  EXPECT_EQ(xs, (std::vector<int>{1, 2, 3, 3, 2, 4, 3, 4, 5, 5, 4, 6, 10, 11, 12, 10, 12, 13}));
  EXPECT_EQ(mesh.workVertices.size(), 18u);
  // The count a loader checks memory with, made without building, is the count built.
  EXPECT_EQ(triangleEntryCount(mesh, mesh.frames[0]), 18u);
}

// The corners are (0,0), (2,0) and (1,3), so the mean is (1,1). Their distances from it are √2, √2
// and 2, so the radius is 2.
TEST(ComputeBounds, CentreIsTheMeanAndRadiusTheFarthestPosition) {
  InstalledState state;
  MeshObjectX& mesh = putTriangles(*state, 0, {{0, 0, 0}, {2, 0, 0}, {1, 3, 0}});
  EXPECT_FLOAT_EQ(mesh.frames[0].centre[0], 1.0f);
  EXPECT_FLOAT_EQ(mesh.frames[0].centre[1], 1.0f);
  EXPECT_FLOAT_EQ(mesh.frames[0].radius, 2.0f);
}

TEST(ObjectTriangles, CountAndReadTrianglesAcrossMeshes) {
  InstalledState state;
  putTriangles(*state, 5, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  putTriangles(*state, 5, {{5, 0, 0}, {6, 0, 0}, {5, 1, 0}, {7, 0, 0}, {8, 0, 0}, {7, 1, 0}});
  // Setting this lets the read below show that the packed colour comes back as an unsigned value.
  state->slot(5)->meshes[1]->frames[0].triangles[4].packedColour = static_cast<int32_t>(0xFFFFFFFC);
  // The counts span all meshes of a slot: 3 + 6 = 9. Empty slot 6 gives 0.
  EXPECT_EQ(cmdCountObjectVertices(5), 9);
  EXPECT_EQ(cmdCountObjectVertices(6), 0);

  NumberArray out;
  // Index 6 counts across meshes, so it lands on entry 3 of the second mesh, whose first corner is
  // (7,0,0). The result has 3 rows and 9 columns. Row k is the vertex k places after the index;
  // column 0 is x, column 1 is y and column 5 is the packed colour.
  cmdGetObjectTriangle(5, 0, 6, out);
  EXPECT_EQ(out.bounds(0), 3);
  EXPECT_EQ(out.bounds(1), 9);
  EXPECT_EQ(out.at(0, 0), 7);
  EXPECT_EQ(out.at(1, 0), 8);
  EXPECT_EQ(out.at(1, 5), 4294967292.0);  // packed colour read as unsigned
  EXPECT_EQ(out.at(2, 1), 1);

  // Entry 7 of the second mesh: its rows 1 and 2 would lie beyond the list and stay 0.
  cmdGetObjectTriangle(5, 0, 7, out);
  EXPECT_EQ(out.at(0, 0), 8);
  EXPECT_EQ(out.at(2, 0), 0);

  // -1, 9 (one past the last of nine entries) and 1e30 all lie outside the list. Each leaves row 0
  // at 0.
  for (Number index : {-1.0, 9.0, 1e30}) {
    cmdGetObjectTriangle(5, 0, index, out);
    EXPECT_EQ(out.at(0, 0), 0) << index;
  }
  cmdGetObjectTriangle(5, 1, 0, out);  // no frame 1
  EXPECT_EQ(out.at(1, 0), 0);
  cmdGetObjectTriangle(99999, 0, 0, out);  // outside the slot table
  EXPECT_EQ(out.at(1, 0), 0);
}
