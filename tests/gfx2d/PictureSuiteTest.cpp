// The public picture suites in the shared test data: every file loads without a crash, with the
// outcome the manifest gives under our loader rules, and the files marked as equal to a reference
// picture decode to exactly its pixels. Skipped when the test data is absent.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "GraphicsFixture.h"
#include "gfx2d/ImageLoader.h"

namespace {

const std::string kTestData = TESTDATA_DIR;

struct ManifestRow {
  std::string file;     // relative to its suite folder
  std::string folder;   // bmpsuite or pngsuite
  std::string outcome;  // decodes, decodes (non-standard picture), fails, must not crash
  std::string notes;
};

// The rows of the manifest tables in the test data's README.
std::vector<ManifestRow> readManifest() {
  std::ifstream readme(kTestData + "/README.md");
  std::vector<ManifestRow> rows;
  std::string line, folder;
  const std::regex row(R"(^\| `([^`]+)` \| [^|]* \| ([^|]+) \| (.*) \|\s*$)");
  while (std::getline(readme, line)) {
    if (line.rfind("### BMP Suite", 0) == 0) folder = "bmpsuite";
    if (line.rfind("### PngSuite", 0) == 0) folder = "pngsuite";
    std::smatch m;
    if (folder.empty() || !std::regex_match(line, m, row)) continue;
    std::string outcome = m[2].str();
    outcome.erase(outcome.find_last_not_of(' ') + 1);
    rows.push_back({m[1].str(), folder, outcome, m[3].str()});
  }
  return rows;
}

bool sizeIn(const std::string& notes, int32_t& w, int32_t& h) {
  std::smatch m;
  if (!std::regex_search(notes, m, std::regex(R"((\d+)x(\d+))"))) return false;
  w = std::stoi(m[1].str());
  h = std::stoi(m[2].str());
  return true;
}

class PictureSuiteTest : public GraphicsFixture {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kTestData + "/README.md")) GTEST_SKIP() << "no test data at " << kTestData;
    GraphicsFixture::SetUp();
  }
};

bool load(RgbaImage& image, const std::string& path) {
  return path.size() > 4 && path.substr(path.size() - 4) == ".bmp" ? loadBmp(image, path.c_str(), -1)
                                                                   : loadPng(image, path.c_str(), -1);
}

TEST_F(PictureSuiteTest, EveryFileHasTheManifestOutcome) {
  const std::vector<ManifestRow> rows = readManifest();
  ASSERT_GT(rows.size(), 250u) << "the manifest tables were not found";
  int32_t compared = 0;
  testing::internal::CaptureStdout();
  for (const ManifestRow& row : rows) {
    SCOPED_TRACE(row.folder + "/" + row.file + ": " + row.outcome + " | " + row.notes);
    const std::string path = kTestData + "/" + row.folder + "/" + row.file;
    if (row.notes.find("not a test input") != std::string::npos || row.outcome == "not a test input") continue;
    RgbaImage image;
    const bool ok = load(image, path);
    // Every file also goes through the whole slot path (decode, convert to a sprite).
    renderer->loadSlot(1, path.c_str(), kSpriteKeyNumber);

    if (row.outcome == "must not crash") continue;
    if (row.outcome == "fails") {
      EXPECT_FALSE(ok);
      continue;
    }
    ASSERT_TRUE(row.outcome.rfind("decodes", 0) == 0) << "unknown outcome";
    ASSERT_TRUE(ok);
    int32_t w = 0, h = 0;
    if (sizeIn(row.outcome + " " + row.notes, w, h)) {
      EXPECT_EQ(image.width, w);
      EXPECT_EQ(image.height, h);
    }
    if (row.notes.find("grey") != std::string::npos || row.outcome.find("grey") != std::string::npos) {
      for (int32_t i = 0; i < image.width * image.height; ++i) {
        const uint8_t* p = image.rgba + i * 4;
        ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << "grey pixel " << i;
      }
    }
    std::smatch reference;
    const bool exact = row.outcome == "decodes" || row.file == "g/pal8topdown.bmp";
    if (!exact || !std::regex_search(row.notes, reference, std::regex(R"(`(html/[^`]+\.png)`)"))) continue;
    RgbaImage expected;
    ASSERT_TRUE(loadPng(expected, (kTestData + "/bmpsuite/" + reference[1].str()).c_str(), -1));
    ASSERT_EQ(expected.width, image.width);
    ASSERT_EQ(expected.height, image.height);
    const bool flipped = row.file == "g/pal8topdown.bmp";
    int32_t different = 0;
    for (int32_t y = 0; y < image.height; ++y)
      for (int32_t x = 0; x < image.width; ++x) {
        const uint8_t* a = image.rgba + (y * image.width + x) * 4;
        const int32_t ey = flipped ? image.height - 1 - y : y;
        const uint8_t* b = expected.rgba + (ey * expected.width + x) * 4;
        different += a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
      }
    EXPECT_EQ(different, 0) << "pixels differing from " << reference[1].str();
    ++compared;
  }
  testing::internal::GetCapturedStdout();
  EXPECT_GE(compared, 18) << "every BMP marked 'decodes' was compared with its reference";
}

}  // namespace
