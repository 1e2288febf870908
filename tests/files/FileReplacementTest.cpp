// Saved files are written whole or not at all: every writer of the file layer (channels, the INI
// and line-document write-backs, the file copy) is run in a child process whose file size limit
// makes the disk look full, or kills it with SIGXFSZ in the middle of the write. Either way the
// old file must be there exactly as it was. A written channel that cannot be completed, the line
// document that would come back shorter than it was read, and the copy onto a case variant of an
// existing file are covered here as well.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "commands/files/DirectoryCommands.h"
#include "commands/files/FileChannelCommands.h"
#include "commands/files/IniCommands.h"
#include "files/DirectoryUtilities.h"
#include "files/FileChannels.h"
#include "files/FileReplacement.h"
#include "files/IniFile.h"
#include "files/LineDocument.h"
#include "runtime/RuntimeError.h"
#include "tests/files/ScratchDirectory.h"

namespace {

// The largest file the child may write: the new contents are all larger.
constexpr rlim_t kFileSizeLimit = 2000;

// An INI file of 200 entries, a 200-line document, a 10 KB binary: what is at stake.
std::string iniOf200Entries(const char* value) {
  std::string text = "[Karten]\r\n";
  for (int i = 1; i <= 200; ++i) text += "key" + std::to_string(i) + "=" + value + "\r\n";
  return text;
}

std::string documentOf200Lines(const char* word) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += word + std::to_string(i) + "\r\n";
  return text;
}

std::string bytesOf(size_t size, char seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 13);
  return bytes;
}

struct SavedFileCase {
  const char* label;
  const char* onDisk;  // the file as it is before the write
  std::string old;     // its contents
  // Prepares in the parent (files to read from); may be null.
  void (*prepare)();
  // Writes the new contents to the file, named in another letter case; returns the child's exit
  // status when it comes back (a disk-full failure must show in it: 0 means success).
  int (*write)();
  int fullDiskStatus;  // the exit status expected when the disk is full
};

void PrintTo(const SavedFileCase& c, std::ostream* out) { *out << c.label; }

[[noreturn]] void exitWithCode(int code) { std::_Exit(100 + code); }

const SavedFileCase kSavedFileCases[] = {
    {"Channel", "data.bin", bytesOf(1000, 1), nullptr,
     [] {
       setRuntimeErrorHandler(exitWithCode);
       cmdOpenFile(1, "DATA.BIN", 0);
       cmdWriteString(1, RuntimeString(std::string(10000, 'n').c_str()));
       cmdCloseFile(1);
       return 0;
     },
     100 + kChannelIoError},
    {"IniWriteBack", "settings.ini", iniOf200Entries("old"), nullptr,
     [] {
       cmdOpenIni("SETTINGS.INI");
       for (int i = 1; i <= 200; ++i) cmdWriteIni("Karten", ("key" + std::to_string(i)).c_str(), "new value");
       return iniFile.writeBack() ? 0 : 1;
     },
     1},
    {"LineDocumentWriteBack", "notes.txt", documentOf200Lines("old"), nullptr,
     [] {
       errorCode = 0;
       for (int i = 0; i < 200; ++i) cmdWriteFileLine("NOTES.TXT", i, "a much longer new line of text");
       std::ofstream("other.txt") << "other\n";
       cmdReadFileLine("other.txt", 0);  // selecting another document writes this one back
       return static_cast<int>(errorCode);
     },
     kChannelIoError},
    {"CopyOntoACaseVariant", "Dest.Bin", bytesOf(1000, 3),
     [] { std::ofstream("source.bin", std::ios::binary) << bytesOf(10000, 4); },
     [] { return copyFile("source.bin", "dest.bin") ? 0 : 1; }, 1},
};

class SavedFile : public ScratchDirectory, public testing::WithParamInterface<SavedFileCase> {
 protected:
  void SetUp() override {
    ScratchDirectory::SetUp();
    writeFile(GetParam().onDisk, GetParam().old);
    if (GetParam().prepare != nullptr) GetParam().prepare();
  }
  void TearDown() override {
    iniFile.clear();
    lineDocument.clear();
    ScratchDirectory::TearDown();
  }

  // Runs the case's write in a child with the file size limit; SIGXFSZ kills it or is ignored.
  static void writeLimited(bool killed) {
    std::signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
    const rlimit limit{kFileSizeLimit, kFileSizeLimit};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::_Exit(GetParam().write());
  }

  // The names in the folder besides the source of a copy: the target alone, or a leftover too.
  std::set<std::string> namesInTheFolder() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root)) names.insert(entry.path().filename().string());
    names.erase("source.bin");
    names.erase("other.txt");
    return names;
  }
};

TEST_P(SavedFile, KilledMidWriteLeavesTheOldFile) {
  EXPECT_EXIT(writeLimited(true), testing::KilledBySignal(SIGXFSZ), "");
  EXPECT_EQ(readFile(GetParam().onDisk), GetParam().old);
  // A killed writer cannot remove its temporary file; the old file is what counts.
  EXPECT_LE(namesInTheFolder().size(), 2u);
}

TEST_P(SavedFile, FullDiskLeavesTheOldFileAndIsReported) {
  EXPECT_EXIT(writeLimited(false), testing::ExitedWithCode(GetParam().fullDiskStatus), "");
  EXPECT_EQ(readFile(GetParam().onDisk), GetParam().old);
  EXPECT_EQ(namesInTheFolder(), std::set<std::string>{GetParam().onDisk});
}

TEST_P(SavedFile, WithRoomTheNewFileReplacesTheOldUnderItsName) {
  EXPECT_EXIT(std::_Exit(GetParam().write()), testing::ExitedWithCode(0), "");
  EXPECT_GT(readFile(GetParam().onDisk).size(), kFileSizeLimit);
  EXPECT_EQ(namesInTheFolder(), std::set<std::string>{GetParam().onDisk});
}

INSTANTIATE_TEST_SUITE_P(Writers, SavedFile, testing::ValuesIn(kSavedFileCases),
                         [](const testing::TestParamInfo<SavedFileCase>& info) { return info.param.label; });

// The replacement is the old file's in everything but its contents: permissions, and a link
// that pointed at it still does.
TEST_F(ScratchDirectory, AReplacedFileKeepsItsPermissionsAndLinks) {
  writeFile("kept.txt", "old");
  std::filesystem::permissions("kept.txt", std::filesystem::perms(0640));
  std::filesystem::create_directory("real");
  writeFile("real/target.txt", "old");
  std::filesystem::create_symlink("real/target.txt", "link.txt");
  for (const char* name : {"KEPT.TXT", "link.txt"}) {
    SCOPED_TRACE(name);
    FileReplacement replacement;
    stdoutOf([&] { ASSERT_TRUE(replacement.begin(name)); });
    std::fputs("new", replacement.stream());
    EXPECT_TRUE(replacement.commit());
  }
  EXPECT_EQ(readFile("kept.txt"), "new");
  EXPECT_EQ(std::filesystem::status("kept.txt").permissions(), std::filesystem::perms(0640));
  EXPECT_TRUE(std::filesystem::is_symlink("link.txt"));
  EXPECT_EQ(readFile("real/target.txt"), "new");
  EXPECT_FALSE(exists("KEPT.TXT"));
}

// What cannot be replaced as a file is refused before anything is written.
TEST_F(ScratchDirectory, FoldersAndPipesAreNotReplaced) {
  std::filesystem::create_directory("folder");
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  for (const char* name : {"folder", "pipe", "missing-folder/file.txt"}) {
    SCOPED_TRACE(name);
    FileReplacement replacement;
    stdoutOf([&] { EXPECT_FALSE(replacement.begin(name)); });
    EXPECT_FALSE(replacement.commit());
  }
  EXPECT_TRUE(std::filesystem::is_directory("folder"));
  EXPECT_TRUE(std::filesystem::is_fifo("pipe"));
}

}  // namespace
