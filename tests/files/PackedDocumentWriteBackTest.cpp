// Documents loaded from the pack: their write-back never goes through the temporary copy's
// predictable path, even when someone has planted a link there after the copy was deleted.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "commands/files/FileChannelCommands.h"
#include "commands/files/IniCommands.h"
#include "files/FileResolver.h"
#include "files/IniFile.h"
#include "files/LineDocument.h"
#include "registry/Services.h"
#include "tests/files/ScratchDirectory.h"
#include "tools/packfile/PackWriter.h"

namespace {

struct PackedDocumentCase {
  const char* label;
  const char* name;  // the entry in the pack, requested by this name
  const char* text;  // its contents
  // Loads the document and checks what was read.
  std::function<void()> load;
  // Changes the loaded document, then makes it write back (by switching to another document).
  std::function<void()> changeAndSwitch;
  // What the program directory holds under name afterwards; null when nothing may be there.
  const char* writtenBack;
};

void PrintTo(const PackedDocumentCase& c, std::ostream* out) { *out << c.label; }

class PackedDocumentWriteBack : public ScratchDirectory, public testing::WithParamInterface<PackedDocumentCase> {
 protected:
  void SetUp() override {
    ScratchDirectory::SetUp();
    iniFile.clear();
    lineDocument.clear();
    std::filesystem::create_directory(root / "tmp");
    resolver.tempDirectory = (root / "tmp" / "").string();
    fileResolvers[1] = &resolver;
    setDataFileResolver(&resolver);
  }
  void TearDown() override {
    iniFile.clear();
    lineDocument.clear();
    fileResolvers[1] = nullptr;
    setDataFileResolver(nullptr);
    ScratchDirectory::TearDown();
  }

  FileResolver resolver;
};

TEST_P(PackedDocumentWriteBack, NeverWritesThroughTheTemporaryPath) {
  const PackedDocumentCase& c = GetParam();
  std::string error;
  const std::string pack = buildPack({{c.name, c.text}}, 4, false, error);
  ASSERT_FALSE(pack.empty()) << error;
  writeFile("game.bin", "host" + pack);
  resolver.setPackPath("game.bin");
  writeFile("victim", "precious");

  stdoutOf(c.load);
  const std::string extracted = resolver.pendingTempFile;
  ASSERT_EQ(extracted.rfind(resolver.tempDirectory, 0), 0u) << "the document did not come from the pack";

  // The temporary copy goes away (as on the next lookup) and a link to another file takes its name.
  resolver.deletePendingTempFile();
  std::filesystem::create_symlink(root / "victim", extracted);

  stdoutOf(c.changeAndSwitch);

  EXPECT_EQ(readFile("victim"), "precious");
  EXPECT_TRUE(std::filesystem::is_symlink(extracted));
  if (c.writtenBack == nullptr)
    EXPECT_FALSE(exists(c.name));
  else
    EXPECT_EQ(readFile(c.name), c.writtenBack);
}

const PackedDocumentCase kPackedDocumentCases[] = {
    // The table came from the read-only pack; the change stays in memory and is not written.
    {"IniFile", "pairly.ini", "[Karten]\nAnz=32\n",
     [] {
       cmdOpenIni("pairly.ini");
       EXPECT_STREQ(cmdReadIni("Karten", "Anz").cStr(), "32");
     },
     [] {
       cmdWriteIni("Karten", "Anz", "8");
       EXPECT_TRUE(iniFile.changed);
       cmdOpenIni("other.ini");
     },
     nullptr},
    // The document keeps the requested name and is written under it in the program directory.
    {"LineDocument", "notes.txt", "first\nsecond\n",
     [] { EXPECT_STREQ(cmdReadFileLine("notes.txt", 1).cStr(), "second"); },
     [] {
       cmdWriteFileLine("notes.txt", 0, "changed");
       cmdReadFileLine("other.txt", 0);
     },
     "changed\r\nsecond\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, PackedDocumentWriteBack, testing::ValuesIn(kPackedDocumentCases),
                         [](const testing::TestParamInfo<PackedDocumentCase>& info) { return info.param.label; });

}  // namespace
