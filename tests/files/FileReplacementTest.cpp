// Saved files are written whole or not at all: every writer of the file layer (channels, the INI
// and line-document write-backs, the file copy) is run in a child process whose file size limit
// makes the disk look full, or kills it with SIGXFSZ in the middle of the write. Either way the
// old file must be there exactly as it was. A written channel that cannot be completed, the line
// document that would come back shorter than it was read, and the copy onto a case variant of an
// existing file are covered here as well.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "files/FileResolver.h"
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

void limitFileSize() {
  const rlimit limit{kFileSizeLimit, kFileSizeLimit};
  setrlimit(RLIMIT_FSIZE, &limit);
}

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
    limitFileSize();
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

// The file as a reader of the file layer sees it (which first puts back a cut-off write).
std::string readThroughTheFileLayer(const char* name) {
  FILE* file = openFileAnyCase(name, "rb");
  if (file == nullptr) return "(does not open)";
  std::string bytes;
  char block[4096];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, got);
  std::fclose(file);
  return bytes;
}

// The same writers on a file with a second hard link: a rename would split the two names, so the
// file is written in place, and must still end up whole, old or new, under both names. The killed
// writers die while they overwrite the file (the line document, the channel, the copy) or while
// they keep its old contents (the INI file, whose old contents are over the limit themselves).
class HardLinkedSavedFile : public SavedFile {
 protected:
  void SetUp() override {
    SavedFile::SetUp();
    std::filesystem::create_hard_link(GetParam().onDisk, "second-name");
  }
  std::set<std::string> bothNames() const { return {GetParam().onDisk, "second-name"}; }
  static bool temporaryFolderIsEmpty(const std::filesystem::path& folder) { return std::filesystem::is_empty(folder); }
};

TEST_P(HardLinkedSavedFile, KilledMidWriteLeavesTheOldFileUnderBothNames) {
  EXPECT_EXIT(writeLimited(true), testing::KilledBySignal(SIGXFSZ), "");
  EXPECT_EQ(readThroughTheFileLayer(GetParam().onDisk), GetParam().old);
  EXPECT_EQ(readFile("second-name"), GetParam().old);
  EXPECT_EQ(namesInTheFolder(), bothNames()) << "the kept old contents are gone once put back";
  EXPECT_TRUE(temporaryFolderIsEmpty(temporaryFolder));
}

TEST_P(HardLinkedSavedFile, FullDiskLeavesTheOldFileAndIsReported) {
  EXPECT_EXIT(writeLimited(false), testing::ExitedWithCode(GetParam().fullDiskStatus), "");
  EXPECT_EQ(readFile(GetParam().onDisk), GetParam().old);
  EXPECT_EQ(readFile("second-name"), GetParam().old);
  EXPECT_EQ(namesInTheFolder(), bothNames());
  EXPECT_TRUE(temporaryFolderIsEmpty(temporaryFolder));
}

TEST_P(HardLinkedSavedFile, WithRoomBothNamesHoldTheNewFile) {
  EXPECT_EXIT(std::_Exit(GetParam().write()), testing::ExitedWithCode(0), "");
  EXPECT_GT(readFile(GetParam().onDisk).size(), kFileSizeLimit);
  EXPECT_EQ(readFile("second-name"), readFile(GetParam().onDisk));
  EXPECT_TRUE(std::filesystem::equivalent(GetParam().onDisk, "second-name"));
  EXPECT_EQ(namesInTheFolder(), bothNames());
}

// The old contents kept for a cut-off write belong to that file: once it is removed and a new file
// is written under its name, they must never come back into it.
TEST_P(HardLinkedSavedFile, KeptContentsOfARemovedFileNeverComeBack) {
  EXPECT_EXIT(writeLimited(true), testing::KilledBySignal(SIGXFSZ), "");
  std::filesystem::remove(GetParam().onDisk);
  FileReplacement replacement;
  ASSERT_TRUE(replacement.begin(GetParam().onDisk));
  std::fputs("fresh", replacement.stream());
  ASSERT_TRUE(replacement.commit());
  EXPECT_EQ(readThroughTheFileLayer(GetParam().onDisk), "fresh");
  EXPECT_EQ(namesInTheFolder(), bothNames());
  EXPECT_TRUE(temporaryFolderIsEmpty(temporaryFolder));
}

INSTANTIATE_TEST_SUITE_P(Writers, HardLinkedSavedFile, testing::ValuesIn(kSavedFileCases),
                         [](const testing::TestParamInfo<SavedFileCase>& info) { return info.param.label; });

// A file is opened or loaded, the working folder changes, then it is written: it lands where it
// was opened, whole, and nothing is left behind, here or there.
struct FolderChangeCase {
  const char* label;
  void (*openHere)();  // opens or loads "saved.txt" in the first folder
  void (*finish)();    // writes it, in the second folder
  const char* saved;   // what saved.txt then holds
};

void PrintTo(const FolderChangeCase& c, std::ostream* out) { *out << c.label; }

const FolderChangeCase kFolderChangeCases[] = {
    {"Channel", [] { cmdOpenFile(1, "saved.txt", 0); },
     [] {
       cmdWriteString(1, "new");
       cmdCloseFile(1);
     },
     "new"},
    {"IniWriteBack",
     [] {
       cmdOpenIni("saved.txt");
       cmdWriteIni("s", "k", "new");
     },
     [] { cmdOpenIni("other.ini"); }, "[s]\r\nk=new\r\n"},
    {"LineDocumentWriteBack", [] { cmdWriteFileLine("saved.txt", 0, "new"); }, [] { cmdReadFileLine("other.txt", 0); },
     "new\r\nk=old\r\n"},
};

class FolderChange : public ScratchDirectory, public testing::WithParamInterface<FolderChangeCase> {
 protected:
  void TearDown() override {
    iniFile.clear();
    lineDocument.clear();
    ScratchDirectory::TearDown();
  }
};

TEST_P(FolderChange, AFileWrittenAfterAFolderChangeLandsWhereItWasOpened) {
  writeFile("saved.txt", "[s]\r\nk=old\r\n");
  std::filesystem::create_directory("elsewhere");
  EXPECT_EXIT(
      {
        setRuntimeErrorHandler(exitWithCode);
        GetParam().openHere();
        if (!setCurrentDirectory("elsewhere")) std::_Exit(1);
        GetParam().finish();
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(readFile("saved.txt"), GetParam().saved);
  EXPECT_TRUE(std::filesystem::is_empty("elsewhere"));
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(root)) names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"elsewhere", "saved.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Writers, FolderChange, testing::ValuesIn(kFolderChangeCases),
                         [](const testing::TestParamInfo<FolderChangeCase>& info) { return info.param.label; });

// A process id that no process has: a child that has ended and been waited for.
pid_t goneProcessId() {
  const pid_t child = fork();
  if (child == 0) std::_Exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

// Writers killed mid-write leave ".NAME.PID-N" beside the file; the next write of that file
// removes those whose process is gone, and leaves a living writer's and other files' alone.
TEST_F(ScratchDirectory, TemporariesOfGoneWritersAreRemovedByTheNextWrite) {
  writeFile("rekord.txt", "old");
  const std::string gone = ".rekord.txt." + std::to_string(goneProcessId()) + "-1";
  const std::string living = ".rekord.txt." + std::to_string(getppid()) + "-1";
  const std::string others = ".other.txt." + std::to_string(goneProcessId()) + "-1";
  for (const std::string& name : {gone, living, others}) writeFile(name, "cut off");
  FileReplacement replacement;
  ASSERT_TRUE(replacement.begin("rekord.txt"));
  std::fputs("new", replacement.stream());
  ASSERT_TRUE(replacement.commit());
  EXPECT_EQ(readFile("rekord.txt"), "new");
  EXPECT_FALSE(exists(gone));
  EXPECT_TRUE(exists(living));
  EXPECT_TRUE(exists(others));
}

// A link to a file that does not exist yet is written through, as a link to an existing one is:
// the link stays and its target is created.
TEST_F(ScratchDirectory, ADanglingLinkIsWrittenThroughToItsTarget) {
  std::filesystem::create_directory("real");
  std::filesystem::create_symlink("real/target.txt", "link.txt");
  std::filesystem::create_symlink("link.txt", "link-to-link.txt");
  for (const char* name : {"link-to-link.txt", "link.txt"}) {
    SCOPED_TRACE(name);
    std::filesystem::remove("real/target.txt");
    FileReplacement replacement;
    ASSERT_TRUE(replacement.begin(name));
    std::fputs(name, replacement.stream());
    EXPECT_TRUE(replacement.commit());
    EXPECT_TRUE(std::filesystem::is_symlink("link.txt"));
    EXPECT_TRUE(std::filesystem::is_symlink("link-to-link.txt"));
    EXPECT_EQ(readFile("real/target.txt"), name);
  }
}

// A record the user may write but not replace: the folder is not theirs (a shared install), or
// the file belongs to someone else and is shared through its group. The write must land in the
// file as a plain overwrite would, and the file must keep its owner, group and permissions.
struct SharedRecordCase {
  const char* label;
  mode_t folderMode;  // of the folder holding the record, which root owns
  uid_t owner;        // of the record
  mode_t recordMode;
};

void PrintTo(const SharedRecordCase& c, std::ostream* out) { *out << c.label; }

constexpr uid_t kWriter = 65534;  // the writing user ("nobody")
constexpr gid_t kGroup = 4242;    // the group the writer and the record share

const SharedRecordCase kSharedRecordCases[] = {
    {"InAFolderTheWriterCannotWrite", 0755, kWriter, 0644},
    {"OwnedByAnotherGroupMember", 0777, 0, 0664},
};

class SharedRecord : public ScratchDirectory, public testing::WithParamInterface<SharedRecordCase> {
 protected:
  void SetUp() override {
    ScratchDirectory::SetUp();
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make files that the writing user does not own";
    std::filesystem::create_directory("install");
    writeFile("install/rekord.txt", std::string("\x10\x00", 2));
    ASSERT_EQ(chown("install/rekord.txt", GetParam().owner, kGroup), 0);
    ASSERT_EQ(chmod("install/rekord.txt", GetParam().recordMode), 0);
    ASSERT_EQ(chmod("install", GetParam().folderMode), 0);
    // The writer must reach the folders: the scratch folders are root's own.
    for (const std::filesystem::path& folder : {base, root, temporaryFolder})
      ASSERT_EQ(chmod(folder.c_str(), folder == temporaryFolder ? 01777 : 0755), 0);
  }
};

TEST_P(SharedRecord, AWriteThatAPlainOverwriteAllowsLandsInTheFile) {
  EXPECT_EXIT(
      {
        setRuntimeErrorHandler(exitWithCode);
        if (setgroups(0, nullptr) != 0 || setgid(kGroup) != 0 || setuid(kWriter) != 0) std::_Exit(1);
        cmdOpenFile(1, "install/rekord.txt", 0);
        cmdWriteWord(1, 12);
        cmdCloseFile(1);
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(readFile("install/rekord.txt"), std::string("\x0C\x00", 2));
  struct stat status;
  ASSERT_EQ(stat("install/rekord.txt", &status), 0);
  EXPECT_EQ(status.st_uid, GetParam().owner);
  EXPECT_EQ(status.st_gid, kGroup);
  EXPECT_EQ(status.st_mode & 07777, GetParam().recordMode);
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("install"))
    names.insert(entry.path().filename().string());
  EXPECT_EQ(names, std::set<std::string>{"rekord.txt"});
  EXPECT_TRUE(std::filesystem::is_empty(temporaryFolder)) << "the kept old contents are gone";
}

// A longer record, so that the write can be cut off while it overwrites the file: the old contents
// are kept (in the temporary folder when the record's folder cannot take them), and the next
// reader puts them back.
TEST_P(SharedRecord, AWriteCutOffInPlaceIsPutBackByTheNextReader) {
  const std::string old = bytesOf(1000, 5);
  writeFile("install/rekord.txt", old);
  EXPECT_EXIT(
      {
        setRuntimeErrorHandler(exitWithCode);
        if (setgroups(0, nullptr) != 0 || setgid(kGroup) != 0 || setuid(kWriter) != 0) std::_Exit(1);
        limitFileSize();
        cmdOpenFile(1, "install/rekord.txt", 0);
        cmdWriteString(1, RuntimeString(std::string(10000, 'n').c_str()));
        cmdCloseFile(1);
        std::_Exit(0);
      },
      testing::KilledBySignal(SIGXFSZ), "");
  EXPECT_EQ(readThroughTheFileLayer("install/rekord.txt"), old);
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("install"))
    names.insert(entry.path().filename().string());
  EXPECT_EQ(names, std::set<std::string>{"rekord.txt"});
  EXPECT_TRUE(std::filesystem::is_empty(temporaryFolder)) << "the kept old contents are gone once put back";
}

INSTANTIATE_TEST_SUITE_P(Cases, SharedRecord, testing::ValuesIn(kSharedRecordCases),
                         [](const testing::TestParamInfo<SharedRecordCase>& info) { return info.param.label; });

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
