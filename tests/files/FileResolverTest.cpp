// Case-insensitive opening with its messages, and name resolution through resolver contexts and
// pack files (built with the pack builder, appended to other files, damaged on purpose).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/Startup.h"
#include "files/FileResolver.h"
#include "files/PackFile.h"
#include "registry/Services.h"
#include "tests/files/ScratchDirectory.h"
#include "tools/packfile/PackWriter.h"

namespace {

// One row of the table-driven test below: the files laid out beforehand, the name and mode handed
// to openFileAnyCase, which file (if any) the returned stream must really be, and the exact text
// the call must print.
struct OpenCase {
  const char* name;
  std::vector<const char*> files;  // created before the call; a trailing '/' makes a directory
  const char* path;
  const char* mode;
  const char* opened;  // the file that must hold "written" (wb) or "content" (rb); null: nothing opens
  const char* output;
};

// Each OpenCase runs in a fresh ScratchDirectory, so files from one case never satisfy another.
class OpenFileAnyCase : public ScratchDirectory, public testing::WithParamInterface<OpenCase> {};

TEST_P(OpenFileAnyCase, OpensTheMatchAndSaysSo) {
  for (const char* file : GetParam().files) {
    const std::string path = file;
    // A trailing slash marks a folder to create. Any other entry is a file that holds "content",
    // and its parent folders are made first.
    if (path.back() == '/') {
      std::filesystem::create_directories(path);
    } else {
      // For a bare name, parent_path() is empty, so "." is passed to keep create_directories from
      // receiving an empty path.
      std::filesystem::create_directories(std::filesystem::path(path).parent_path().empty()
                                              ? std::filesystem::path(".")
                                              : std::filesystem::path(path).parent_path());
      writeFile(path, "content");
    }
  }
  FILE* file = nullptr;
  // stdoutOf captures what openFileAnyCase prints while it searches. The expected text must match
  // exactly, so an extra or reordered message fails the case.
  EXPECT_EQ(stdoutOf([&] { file = openFileAnyCase(GetParam().path, GetParam().mode); }), GetParam().output);
  if (GetParam().opened == nullptr) {
    EXPECT_EQ(file, nullptr);
    return;
  }
  ASSERT_NE(file, nullptr);
  // In write mode the stream is filled and closed, and the file named in opened is read back. That
  // proves which spelling on disk was truncated and written.
  if (std::string(GetParam().mode) == "wb") {
    std::fputs("written", file);
    std::fclose(file);
    EXPECT_EQ(readFile(GetParam().opened), "written");
  } else {
    char text[16] = {};
    // Up to 15 bytes are requested. Exactly 7 must come back, the length of "content", so a longer
    // file or a short read fails.
    EXPECT_EQ(std::fread(text, 1, sizeof text - 1, file), 7u);
    std::fclose(file);
    EXPECT_STREQ(text, "content");
  }
}

// In write mode the outputs show a read probe first: the failed rb open is printed even for "wb".
// A match is announced with "can open". A folder part in the wrong case is not searched and ends
// the attempt.
const OpenCase kOpenCases[] = {
    {"ExactNameIsSilent", {"Bild1.BMP"}, "Bild1.BMP", "rb", "Bild1.BMP", ""},
    {"CaseMatchInADirectory",
     {"Data/bild1.bmp"},
     "Data/Bild1.BMP",
     "rb",
     "Data/bild1.bmp",
     "fopen(\"Data/Bild1.BMP\", \"rb\") failed\n"
     "internal error: relative pathname and non-matching case sensitivity\n"
     "can open(\"Data/bild1.bmp\", \"rb\");\n"},
    {"DirectoryPartIsNotCaseMatched",
     {"data/bild1.bmp"},
     "Data/Bild1.BMP",
     "rb",
     nullptr,
     "fopen(\"Data/Bild1.BMP\", \"rb\") failed\n"
     "internal error: relative pathname and non-matching case sensitivity\n"
     "cannot read directory Data - watch case sensitivity for directory names!\n"},
    {"NoDirectoryPartSearchesHere",
     {"bild1.bmp"},
     "Bild1.BMP",
     "rb",
     "bild1.bmp",
     "fopen(\"Bild1.BMP\", \"rb\") failed\ncan open(\"bild1.bmp\", \"rb\");\n"},
    {"DotDirectoryIsKeptAsPassed",
     {"sub/a.txt"},
     "./sub/A.txt",
     "rb",
     "sub/a.txt",
     "fopen(\"./sub/A.txt\", \"rb\") failed\n"
     "internal error: relative pathname and non-matching case sensitivity\n"
     "can open(\"./sub/a.txt\", \"rb\");\n"},
    {"MissingFileForReading", {"other.txt"}, "missing.txt", "rb", nullptr, "fopen(\"missing.txt\", \"rb\") failed\n"},
    {"BackslashIsAnOrdinaryCharacter",
     {"x\\Y.txt"},
     "X\\y.TXT",
     "rb",
     "x\\Y.txt",
     "fopen(\"X\\y.TXT\", \"rb\") failed\ncan open(\"x\\Y.txt\", \"rb\");\n"},
    {"WritingANewFileCreatesIt", {}, "new.txt", "wb", "new.txt", "fopen(\"new.txt\", \"rb\") failed\n"},
    {"WritingTruncatesTheCaseVariant",
     {"NEW.TXT"},
     "new.txt",
     "wb",
     "NEW.TXT",
     "fopen(\"new.txt\", \"rb\") failed\ncan open(\"NEW.TXT\", \"wb\");\n"},
    {"WritingAnExistingFile", {"new.txt"}, "new.txt", "wb", "new.txt", ""},
    {"WritingIntoAMissingDirectoryFails",
     {},
     "nodir/new.txt",
     "wb",
     nullptr,
     "fopen(\"nodir/new.txt\", \"rb\") failed\n"
     "internal error: relative pathname and non-matching case sensitivity\n"
     "cannot read directory nodir - watch case sensitivity for directory names!\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, OpenFileAnyCase, testing::ValuesIn(kOpenCases),
                         [](const testing::TestParamInfo<OpenCase>& info) { return info.param.name; });

// After writing the case variant, the old contents of NEW.TXT are gone. No lower-case twin is
// created beside it.
TEST_F(ScratchDirectory, WritingTheCaseVariantLeavesNoSecondFile) {
  writeFile("NEW.TXT", "old contents");
  FILE* file = openFileAnyCase("new.txt", "wb");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  EXPECT_EQ(readFile("NEW.TXT"), "");
  EXPECT_FALSE(exists("new.txt"));
}

// Deterministic test contents: compressible text with some noise.
std::string sampleBytes(size_t size, unsigned seed) {
  // Seeded with a fixed value, the generator repeats its output for every run. About one byte in
  // four is random noise, and the rest cycle through a 15-character phrase, so the data both
  // compresses and varies.
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>(random() % 4 == 0 ? random() : "pairs of cards "[i % 15]);
  return bytes;
}

class ResolverTest : public ScratchDirectory {
 protected:
  void SetUp() override {
    ScratchDirectory::SetUp();
    // Extractions go to the scratch root. The trailing separator that (root / "") adds matches the
    // form that systemTemporaryFolder returns, for example "/tmp/".
    resolver.tempDirectory = (root / "").string();
  }

  // Writes a host file with the pack appended and points the resolver at it.
  void makePack(const std::vector<PackSource>& sources, bool fromEnd, const std::string& prefix = "host program") {
    std::string error;
    // The prefix length is handed to buildPack so the offsets it writes suit a pack sitting after
    // that many host bytes. An empty result means failure, and the reason is in error.
    const std::string pack = buildPack(sources, prefix.size(), fromEnd, error);
    ASSERT_FALSE(pack.empty()) << error;
    writeFile("game.bin", prefix + pack);
    resolver.setPackPath("game.bin");
  }

  // Resolves name and returns what resolve printed.
  std::string resolveQuietly(const char* name, bool& found) {
    return stdoutOf([&] { found = resolver.resolve(name, out); });
  }

  FileResolver resolver;
  // Starts as "untouched" so each test can tell whether resolve overwrote the buffer. A failed
  // lookup is expected to leave it as an empty string.
  char out[kResolvedPathSize] = "untouched";
};

TEST_F(ResolverTest, ExistingFileResolvesToTheRequestedName) {
  writeFile("bild1.bmp", "x");
  bool found = false;
  EXPECT_EQ(resolveQuietly("bild1.bmp", found), "");
  EXPECT_TRUE(found);
  EXPECT_STREQ(out, "bild1.bmp");
  // A case variant resolves too, under the requested spelling.
  EXPECT_EQ(resolveQuietly("BILD1.bmp", found),
            "fopen(\"BILD1.bmp\", \"rb\") failed\ncan open(\"bild1.bmp\", \"rb\");\n");
  EXPECT_TRUE(found);
  EXPECT_STREQ(out, "BILD1.bmp");
}

TEST_F(ResolverTest, ResolvingInPlace) {
  writeFile("a.txt", "x");
  char name[kResolvedPathSize] = "a.txt";
  // Input and output are the same buffer here. The name must still read "a.txt" after resolve
  // writes its result into it.
  EXPECT_TRUE(resolver.resolve(name, name));
  EXPECT_STREQ(name, "a.txt");
}

TEST_F(ResolverTest, EmptyNameIsSilentlyFalse) {
  bool found = true;
  EXPECT_EQ(resolveQuietly("", found), "");
  EXPECT_FALSE(found);
  EXPECT_STREQ(out, "");
  // A null name is refused with false, as an empty one is.
  EXPECT_FALSE(resolver.resolve(nullptr, out));
}

TEST_F(ResolverTest, NoPackPathSwitchesPackLookupsOff) {
  bool found = true;
  EXPECT_EQ(resolveQuietly("a.bmp", found), "fopen(\"a.bmp\", \"rb\") failed\ncan't open(2): a.bmp\n");
  EXPECT_FALSE(found);
  EXPECT_FALSE(resolver.packUsable);
  // After the first miss packUsable is false. The second miss prints (0) instead of (2) and does
  // not try a pack at all.
  EXPECT_EQ(resolveQuietly("b.bmp", found), "fopen(\"b.bmp\", \"rb\") failed\ncan't open(0): b.bmp\n");
}

TEST_F(ResolverTest, UnopenablePackSwitchesPackLookupsOff) {
  resolver.setPackPath("nopack.bin");
  bool found = true;
  EXPECT_EQ(resolveQuietly("a.bmp", found),
            "fopen(\"a.bmp\", \"rb\") failed\nfopen(\"nopack.bin\", \"rb\") failed\ncan't open(1): a.bmp\n");
  EXPECT_FALSE(resolver.packUsable);
  // makePack calls setPackPath, which lets the next lookup try the pack again. A hit prints only
  // the failed disk open, with no "can't open" line.
  EXPECT_EQ(resolveQuietly("a.bmp", found), "fopen(\"a.bmp\", \"rb\") failed\ncan't open(0): a.bmp\n");
  // A new pack path allows lookups again.
  makePack({{"a.bmp", "A"}}, false);
  EXPECT_EQ(resolveQuietly("a.bmp", found), "fopen(\"a.bmp\", \"rb\") failed\n");
  EXPECT_TRUE(found);
}

TEST_F(ResolverTest, WrongMagicFailsSilentlyOnceThenSaysOff) {
  writeFile("game.bin", "host program, no pack at all");
  resolver.setPackPath("game.bin");
  bool found = true;
  // A file without the pack trailer gives no message of its own on the first miss. From then on
  // the resolver reports the pack as switched off.
  EXPECT_EQ(resolveQuietly("a.bmp", found), "fopen(\"a.bmp\", \"rb\") failed\n");
  EXPECT_FALSE(found);
  EXPECT_FALSE(resolver.packUsable);
  EXPECT_EQ(resolveQuietly("a.bmp", found), "fopen(\"a.bmp\", \"rb\") failed\ncan't open(0): a.bmp\n");
}

TEST_F(ResolverTest, MissesThatLeavePacksUsable) {
  struct Case {
    const char* name;
    std::string file;
  };
  std::string error;
  const std::string pack = buildPack({{"a.bmp", "A"}}, 0, false, error);
  std::string outsideDirectory = pack;
  // In the layout packWithEntryData shows, the last four bytes are the little-endian directory
  // position that follows "sbX". Replacing them with a large value points the directory past the
  // end of the file.
  outsideDirectory.replace(outsideDirectory.size() - 4, 4, std::string("\xFF\xFF\xFF\x7F", 4));
  const Case cases[] = {
      {"NotInThePack", pack},
      {"ShorterThanATrailer", "sbX"},
      {"DirectoryOutsideTheFile", outsideDirectory},
      {"DirectoryBeforeTheStart", std::string("sbX\x00\x00\x00\x80", 7)},
      {"DirectoryWithoutEndMarker", std::string("\x05"
                                                "a.bmp",
                                                6) +
                                        "sbX" + std::string(4, '\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile("game.bin", c.file);
    resolver.setPackPath("game.bin");
    bool found = true;
    // Every one of these damaged or non-matching packs must miss quietly and blank out the result.
    // It must also leave packUsable true, unlike the cases above that switch pack lookups off.
    EXPECT_EQ(resolveQuietly("zz.bmp", found), "fopen(\"zz.bmp\", \"rb\") failed\ncan't open(3): zz.bmp\n");
    EXPECT_FALSE(found);
    EXPECT_STREQ(out, "");
    EXPECT_TRUE(resolver.packUsable);
  }
}

struct PackLayout {
  const char* name;
  bool fromEnd;
  std::string prefix;
};

class PackRoundTrip : public ResolverTest, public testing::WithParamInterface<PackLayout> {};

TEST_P(PackRoundTrip, EntriesComeBackByteForByte) {
  const std::vector<PackSource> sources = {
      {"empty.dat", ""},
      {"one.dat", "\x7F"},
      {"big.bmp", sampleBytes(300 * 1024, 7)},
      {"Mixed.Case", "mixed"},
  };
  // Both offset conventions are covered, each with and without host bytes in front, so the pack
  // start is found by the trailer and not assumed to be 0.
  makePack(sources, GetParam().fromEnd, GetParam().prefix);
  for (const PackSource& source : sources) {
    SCOPED_TRACE(source.name);
    const std::string request = "some/dir\\" + source.name;  // only the bare name is looked up
    EXPECT_TRUE(resolver.resolve(request.c_str(), out));
    // The path handed back is the pending temporary file, inside the tempDirectory set in SetUp.
    EXPECT_EQ(std::string(out), resolver.pendingTempFile);
    EXPECT_EQ(std::filesystem::path(out).parent_path(), root);
    EXPECT_EQ(readFile(out), source.bytes);
  }
  EXPECT_TRUE(resolver.resolve("MIXED.CASE", out));  // entry names ignore case, the file keeps the pack's
  // Dropping the first six characters ("~sbx" and the two letters) leaves the process id, a dot
  // and the entry name in the pack's own spelling.
  EXPECT_EQ(std::filesystem::path(out).filename().string().substr(6), std::to_string(getpid()) + ".Mixed.Case");
}

INSTANTIATE_TEST_SUITE_P(Layouts, PackRoundTrip,
                         testing::Values(PackLayout{"OffsetsFromTheStart", false, "host program"},
                                         PackLayout{"OffsetsFromTheEnd", true, "host program"},
                                         PackLayout{"PackOfItsOwn", false, ""},
                                         PackLayout{"PackOfItsOwnFromTheEnd", true, ""}),
                         [](const testing::TestParamInfo<PackLayout>& info) { return info.param.name; });

TEST_F(ResolverTest, OneTemporaryFileAtATime) {
  makePack({{"a.bmp", "first"}, {"b.bmp", "second"}}, true);
  ASSERT_TRUE(resolver.resolve("a.bmp", out));
  const std::string first = out;
  EXPECT_EQ(readFile(first), "first");
  ASSERT_TRUE(resolver.resolve("b.bmp", out));
  // Each resolve deletes the previous extraction before anything else happens, whether the new
  // lookup is served from the pack or from disk.
  EXPECT_FALSE(exists(first));
  const std::string second = out;
  EXPECT_TRUE(exists(second));
  writeFile("c.txt", "on disk");
  EXPECT_TRUE(resolver.resolve("c.txt", out));  // any call clears the previous extraction
  EXPECT_FALSE(exists(second));
  ASSERT_TRUE(resolver.resolve("a.bmp", out));
  // Setting the pack path, even to the same file, also removes the pending extraction.
  resolver.setPackPath("game.bin");
  EXPECT_FALSE(exists(first));
}

// The rest of an open file, read from where it stands.
std::string restOf(FILE* file) {
  std::string text;
  char block[256];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
  return text;
}

TEST_F(ResolverTest, OpenHandsBackTheFileItFoundAlreadyOpen) {
  makePack({{"packed.txt", "from the pack"}}, false);
  writeFile("disk.txt", "from disk");
  {
    const ResolvedFile found = resolver.open("DISK.txt");
    ASSERT_TRUE(found);
    // The path is the name as requested, not the spelling found on disk. packExtraction() tells a
    // disk file from a pack extraction.
    EXPECT_EQ(found.path(), "DISK.txt") << "the requested spelling";
    EXPECT_FALSE(found.packExtraction());
    EXPECT_EQ(restOf(found.file()), "from disk");
    ASSERT_TRUE(found.rewind());
    EXPECT_EQ(restOf(found.file()), "from disk");
  }
  const ResolvedFile extracted = resolver.open("packed.txt");
  ASSERT_TRUE(extracted);
  EXPECT_TRUE(extracted.packExtraction());
  EXPECT_EQ(std::filesystem::path(extracted.path()).parent_path(), root);
  EXPECT_EQ(restOf(extracted.file()), "from the pack");
  // The next lookup deletes the extraction; what is open stays readable.
  stdoutOf([&] { EXPECT_FALSE(resolver.open("missing.txt")); });
  EXPECT_FALSE(exists(extracted.path()));
  ASSERT_TRUE(extracted.rewind());
  EXPECT_EQ(restOf(extracted.file()), "from the pack");
}

TEST_F(ResolverTest, DestroyingTheContextRemovesItsTemporaryFile) {
  std::string extracted;
  {
    // A context of its own, sharing the scratch temporary folder, so its destructor's cleanup can
    // be checked once it leaves scope.
    FileResolver context;
    context.tempDirectory = resolver.tempDirectory;
    makePack({{"a.bmp", "first"}}, false);
    context.setPackPath("game.bin");
    ASSERT_TRUE(context.resolve("a.bmp", out));
    extracted = out;
    EXPECT_TRUE(exists(extracted));
  }
  EXPECT_FALSE(exists(extracted));
}

TEST_F(ResolverTest, ProgramEndRemovesTheTemporaryFile) {
  // The default temporary directory (this test's own, through $TMPDIR), the process-wide context
  // that lookups use, and the real end sequence (which ends with status 0 where no menu program
  // can be started).
  const std::string name = "resolver-test-" + std::to_string(getpid()) + ".dat";
  makePack({{name, "x"}}, false);
  EXPECT_EXIT(
      {
        fileResolvers[1] = new FileResolver;
        fileResolvers[1]->setPackPath("game.bin");
        setDataFileResolver(fileResolvers[1]);
        char path[kResolvedPathSize];
        if (!resolveFileName(name.c_str(), path) || !exists(path)) std::_Exit(1);
        writeFile("extracted-path", path);
        endProgram();
      },
      testing::ExitedWithCode(0), "");
  // The death-test child is a separate process, so it passes the extraction path back through a
  // file.
  const std::string extracted = readFile("extracted-path");
  // The prefix kept is the folder plus "~sbx" after the last slash. This checks that the
  // extraction was named in the default temporary folder, which this test points at through
  // TMPDIR.
  EXPECT_EQ(extracted.substr(0, extracted.rfind('/') + 5), (temporaryFolder / "~sbx").string());
  EXPECT_FALSE(exists(extracted));
}

TEST_F(ScratchDirectory, TemporaryFilesGoWhereTmpdirSaysWhenItIsAnAbsolutePath) {
  // An absolute TMPDIR is used with a slash appended, both by systemTemporaryFolder and by a new
  // FileResolver. A relative or unset value falls back to "/tmp/".
  setenv("TMPDIR", "/some/folder", 1);
  EXPECT_EQ(systemTemporaryFolder(), "/some/folder/");
  EXPECT_EQ(FileResolver().tempDirectory, "/some/folder/");
  setenv("TMPDIR", "relative/folder", 1);
  EXPECT_EQ(systemTemporaryFolder(), "/tmp/");
  unsetenv("TMPDIR");
  EXPECT_EQ(systemTemporaryFolder(), "/tmp/");
}

// Two runs extracting the same entry at once each have a file of their own: neither removes the
// other's, which it holds locked while it uses it. Two contexts of one run do not meet either.
TEST_F(ResolverTest, TwoRunsExtractingOneEntryKeepEachOthersFiles) {
  makePack({{"a.bmp", "pack contents"}}, false);
  ASSERT_TRUE(resolver.resolve("a.bmp", out));
  const std::string ours = out;
  struct stat before;
  // The inode number is recorded so a delete-and-recreate of the same name would show up, not just
  // a deletion.
  ASSERT_EQ(stat(ours.c_str(), &before), 0);
  // The other run extracts the entry, uses it and ends, removing its own extraction.
  EXPECT_EXIT(
      {
        FileResolver other;
        other.tempDirectory = resolver.tempDirectory;
        other.setPackPath("game.bin");
        char path[kResolvedPathSize];
        if (!other.resolve("a.bmp", path) || ours == path || readFile(path) != "pack contents") std::_Exit(1);
        other.deletePendingTempFile();
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "");
  struct stat after;
  ASSERT_EQ(stat(ours.c_str(), &after), 0) << "the other run removed our extraction";
  // An unchanged inode means the other run neither removed our file nor replaced it under the same
  // name.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(readFile(ours), "pack contents");

  FileResolver second;
  second.tempDirectory = resolver.tempDirectory;
  second.setPackPath("game.bin");
  char path[kResolvedPathSize];
  ASSERT_TRUE(second.resolve("a.bmp", path));
  // A second context in the same process also gets a different path, so the two never remove each
  // other's extraction.
  EXPECT_NE(ours, path);
  EXPECT_EQ(readFile(path), "pack contents");
  EXPECT_EQ(readFile(ours), "pack contents");
}

TEST_F(ResolverTest, WithoutContextsOnlyDiskFilesResolve) {
  // A precondition: no process-wide context is installed. resolveFileName then only checks the
  // disk and clears the output on a miss.
  ASSERT_EQ(fileResolvers[1], nullptr);
  writeFile("a.txt", "x");
  EXPECT_TRUE(resolveFileName("a.txt", out));
  EXPECT_STREQ(out, "a.txt");
  EXPECT_FALSE(resolveFileName("b.txt", out));
  EXPECT_STREQ(out, "");
}

TEST(PackTempFileName, LettersComeFromOffsetAndSize) {
  // The first letter is the offset modulo 26 and the second the size modulo 26, counting A as 0.
  // Here 100 % 26 = 22 gives W and 30 % 26 = 4 gives E, so the name is "~sbxWEa.bmp".
  EXPECT_EQ(packTempFileName("/tmp/", "a.bmp", 100, 30), "/tmp/~sbxWEa.bmp");
  // Negative offsets count as their unsigned 32-bit values: 4294967197 % 26 = 1.
  EXPECT_EQ(packTempFileName("/tmp/", "x", -99, 0), "/tmp/~sbxBAx");
}

TEST_F(ResolverTest, PlantedFilesAreNeverFollowedOrOverwritten) {
  makePack({{"a.bmp", "pack contents"}}, false);
  const std::string temp = packTempFileName(resolver.tempDirectory.c_str(), "a.bmp", 12, 0);
  ASSERT_TRUE(resolver.resolve("a.bmp", out));
  const std::string target = out;
  // The failed lookup deletes the first extraction and frees its name, so a link can be planted
  // there before the entry is resolved again.
  ASSERT_TRUE(resolver.resolve("other", out) == false);
  EXPECT_FALSE(exists(target));

  // A link planted under the name is removed, not followed: its target stays as it was.
  writeFile("victim.txt", "victim");
  std::filesystem::create_symlink(root / "victim.txt", target);
  ASSERT_TRUE(resolver.resolve("a.bmp", out));
  EXPECT_EQ(readFile("victim.txt"), "victim");
  // The planted link is replaced by a fresh regular file holding the entry, and victim.txt keeps
  // its text.
  EXPECT_FALSE(std::filesystem::is_symlink(target));
  EXPECT_EQ(readFile(target), "pack contents");
  resolver.deletePendingTempFile();

  // Something that cannot be removed (a directory here, anyone else's file in /tmp) makes the
  // lookup fail like an entry that is not in the pack.
  std::filesystem::create_directories(target + "/inside");
  bool found = true;
  EXPECT_EQ(resolveQuietly("a.bmp", found), "fopen(\"a.bmp\", \"rb\") failed\ncan't open(3): a.bmp\n");
  EXPECT_FALSE(found);
  EXPECT_TRUE(std::filesystem::is_directory(target + "/inside"));
  // A failed extraction leaves no pending temporary file recorded.
  EXPECT_TRUE(resolver.pendingTempFile.empty());
  (void)temp;
}

// A pack with one entry named e.bin whose data is the given bytes.
std::string packWithEntryData(const std::string& data) {
  std::string pack = data;
  pack += '\x05';
  pack += "e.bin";
  pack += std::string(4, '\0');  // data at offset 0
  const uint32_t size = static_cast<uint32_t>(data.size());
  for (int i = 0; i < 4; ++i) pack += static_cast<char>(size >> (8 * i));
  pack += '\0';
  const uint32_t directory = static_cast<uint32_t>(data.size());
  pack += "sbX";
  for (int i = 0; i < 4; ++i) pack += static_cast<char>(directory >> (8 * i));
  return pack;
}

// A 32-bit value as four little-endian bytes: 100 gives 0x64 followed by three zero bytes.
std::string sizeWord(uint32_t size) {
  std::string word;
  for (int i = 0; i < 4; ++i) word += static_cast<char>(size >> (8 * i));
  return word;
}

TEST_F(ResolverTest, DamagedEntries) {
  // In these cases the first four bytes of a compressed entry are replaced by a sizeWord, so the
  // cases treat them as its declared unpacked size and good.substr(4) as the stream after it.
  const std::string good = compressPackEntry(sampleBytes(5000, 3));
  std::string flipped = good;
  // Every 97th byte from byte 40 on is XORed with 0x5A, so the damage is spread through the stream
  // while the size word stays intact.
  for (size_t i = 40; i < flipped.size(); i += 97) flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
  struct Case {
    const char* name;
    std::string data;
    bool resolves;
    size_t maxBytes;  // upper bound of what the temporary file may hold
  };
  const Case cases[] = {
      {"DeclaredSizeAboveTheBound", sizeWord(kMaxUnpackedSize + 1) + good.substr(4), false, 0},
      {"HugeDeclaredSize", sizeWord(0xFFFFFFFF) + good.substr(4), false, 0},
      {"ShorterThanItsSizeWord", "\x01\x02", false, 0},
      {"DeclaredSizeTooSmall", sizeWord(100) + good.substr(4), true, 100},
      {"TruncatedStream", good.substr(0, good.size() / 2), true, 5000},
      {"FlippedBytes", flipped, true, 5000},
      {"StreamOfNothing", sizeWord(1000), true, 0},
      {"GarbageStream", sizeWord(1000) + std::string(64, '\xFF'), true, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile("game.bin", packWithEntryData(c.data));
    resolver.setPackPath("game.bin");
    // found starts as the opposite of the expected result, so the check proves that resolve
    // actually set it.
    bool found = !c.resolves;
    const std::string output = resolveQuietly("e.bin", found);
    EXPECT_EQ(found, c.resolves);
    if (c.resolves) {
      // Damage that still resolves may yield less data than declared, but never more than the
      // bound in maxBytes.
      EXPECT_LE(readFile(out).size(), c.maxBytes);
    } else {
      EXPECT_EQ(output, "fopen(\"e.bin\", \"rb\") failed\ncan't open(3): e.bin\n");
    }
  }
}

TEST_F(ResolverTest, EntryDataOutsideTheFileIsUnreadable) {
  std::string pack = packWithEntryData(compressPackEntry("abc"));
  // Claim far more packed bytes than the file holds.
  const size_t sizeField = pack.size() - 7 - 1 - 4;
  pack.replace(sizeField, 4, sizeWord(0x7FFFFFF0));
  writeFile("game.bin", pack);
  resolver.setPackPath("game.bin");
  bool found = true;
  EXPECT_EQ(resolveQuietly("e.bin", found), "fopen(\"e.bin\", \"rb\") failed\ncan't open(3): e.bin\n");
  EXPECT_FALSE(found);
}

TEST(PackDecoder, StopsCleanlyOnDamage) {
  const std::string bytes = sampleBytes(3000, 11);
  const std::string good = compressPackEntry(bytes);
  PackDecoder decoder;
  // The same decoder is used twice. The second decode of a cut stream must still succeed,
  // reporting incomplete output that matches a prefix of the original.
  ASSERT_TRUE(decoder.decode(reinterpret_cast<const uint8_t*>(good.data()), good.size()));
  EXPECT_TRUE(decoder.complete());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(decoder.output()), decoder.outputLength()), bytes);

  const std::string cut = good.substr(0, good.size() - 10);
  ASSERT_TRUE(decoder.decode(reinterpret_cast<const uint8_t*>(cut.data()), cut.size()));
  EXPECT_FALSE(decoder.complete());
  EXPECT_LT(decoder.outputLength(), bytes.size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(decoder.output()), decoder.outputLength()),
            bytes.substr(0, decoder.outputLength()));
}

TEST_F(ResolverTest, TheToolAppendsListsAndItsPacksResolve) {
  writeFile("game.bin", "host program");
  writeFile("a.bmp", sampleBytes(70000, 5));
  writeFile("b.txt", "");
  const std::string tool = PACKFILE_TOOL;
  // The tool's output is saved in tool.out and later packed itself, so the second half can look up
  // an entry whose contents are known.
  ASSERT_EQ(std::system((tool + " append --from-end game.bin a.bmp b.txt > tool.out").c_str()), 0);
  ASSERT_EQ(std::system((tool + " list game.bin > list.out").c_str()), 0);
  const std::string listing = readFile("list.out");
  EXPECT_NE(listing.find("a.bmp"), std::string::npos);
  EXPECT_NE(listing.find("70000"), std::string::npos);
  EXPECT_NE(listing.find("2 entries, offsets counted from the end"), std::string::npos);
  // Appending keeps the host bytes at the front of game.bin untouched.
  EXPECT_EQ(readFile("game.bin").substr(0, 12), "host program");

  const std::string original = readFile("a.bmp");
  std::filesystem::remove("a.bmp");
  std::filesystem::remove("b.txt");
  resolver.setPackPath("game.bin");
  ASSERT_TRUE(resolver.resolve("A.BMP", out));
  EXPECT_EQ(readFile(out), original);
  ASSERT_TRUE(resolver.resolve("b.txt", out));
  EXPECT_EQ(readFile(out), "");

  ASSERT_EQ(std::system((tool + " create pack.dat tool.out > /dev/null").c_str()), 0);
  resolver.setPackPath("pack.dat");
  // Renaming the source away forces the lookup to come from pack.dat instead of the disk.
  std::filesystem::rename("tool.out", "tool.copy");
  ASSERT_TRUE(resolver.resolve("tool.out", out));
  EXPECT_EQ(readFile(out), readFile("tool.copy"));
  // A file with no pack in it makes the list command fail with a nonzero status.
  EXPECT_NE(std::system((tool + " list tool.copy 2> /dev/null").c_str()), 0);
}

// The tool refuses what it cannot read as a file, with a message and status 1 (a folder used to
// abort it with an uncaught exception), and warns when a name repeats: lookups find only the first.
TEST_F(ResolverTest, TheToolRefusesUnreadableInputsAndWarnsOfRepeatedNames) {
  const std::string tool = PACKFILE_TOOL;
  writeFile("a.bmp", "first");
  std::filesystem::create_directories("folder/sub");
  writeFile("folder/sub/A.BMP", "second");
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  struct Refusal {
    const char* arguments;
    const char* message;
  };
  const Refusal refusals[] = {
      {"create out.pack a.bmp folder", "packfile: cannot read folder: it is a folder"},
      {"append host.bin folder", "packfile: cannot read folder: it is a folder"},
      {"create out.pack missing.bmp", "packfile: cannot read missing.bmp: "},
      {"create out.pack pipe", "packfile: cannot read pipe: it is not a regular file"},
  };
  writeFile("host.bin", "host");
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.arguments);
    // A tool that opens the pipe would wait for a writer: the time limit ends it.
    const int status =
        std::system(("timeout 20 " + tool + " " + refusal.arguments + " > tool.out 2> tool.err").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // rfind with position 0 returns 0 only when tool.err starts with the message. Text after it,
    // such as the system error for the missing file, is allowed.
    EXPECT_EQ(readFile("tool.err").rfind(refusal.message, 0), 0u) << readFile("tool.err");
    EXPECT_FALSE(exists("out.pack"));
    EXPECT_EQ(readFile("host.bin"), "host");
  }

  // Entry names are the bare file names and are compared without regard to case, so
  // folder/sub/A.BMP repeats a.bmp. The pack is still built, with a warning.
  ASSERT_EQ(std::system((tool + " create out.pack a.bmp folder/sub/A.BMP > tool.out 2> tool.err").c_str()), 0);
  EXPECT_EQ(readFile("tool.err"),
            "packfile: warning: folder/sub/A.BMP repeats the entry name a.bmp; only the first can be read\n");
  std::filesystem::remove("a.bmp");
  resolver.setPackPath("out.pack");
  bool found = false;
  // The lookup, in yet another spelling, returns the first entry's data, as the warning says.
  resolveQuietly("A.bmp", found);
  ASSERT_TRUE(found);
  EXPECT_EQ(readFile(out), "first");
}

class StaleExtractions : public ScratchDirectory {
 protected:
  // Makes a file aged by seconds.
  void makeAged(const std::string& name, int seconds) {
    writeFile(name, "extracted");
    const auto then = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(seconds);
    std::filesystem::last_write_time(name, then);
  }
  std::string folder() const { return (root / "").string(); }
};

TEST_F(StaleExtractions, OnlyUnlockedOldFilesOfTheNameFormGo) {
  // Name form: "~sbx", two capital letters, then a name. An age of 3600 seconds is past the
  // 600-second limit used below.
  makeAged("~sbxWEa.bmp", 3600);      // left by a killed run
  makeAged("~sbxAZpairly.ini", 700);  // also
  makeAged("~sbxQQfresh.bmp", 5);     // may be a run's extraction being made right now
  makeAged("~sbxwea.bmp", 3600);      // not the name form: small letters
  makeAged("~sbxWE", 3600);           // not the name form: no name
  makeAged("sbxWEa.bmp", 3600);       // not the name form
  makeAged("target", 3600);
  // A link and a folder in the name form must both survive the sweep, as the check below requires.
  std::filesystem::create_symlink(root / "target", root / "~sbxLKlink.bmp");
  std::filesystem::create_directory("~sbxDRfolder");

  // A living run's extraction: the resolver holds it until its next lookup, however old it is.
  FileResolver resolver;
  resolver.tempDirectory = folder();
  std::string error;
  const std::string pack = buildPack({{"live.bmp", "live bytes"}}, 0, false, error);
  writeFile("game.bin", pack);
  resolver.setPackPath("game.bin");
  char out[kResolvedPathSize];
  stdoutOf([&] { ASSERT_TRUE(resolver.resolve("live.bmp", out)); });
  // The live extraction is aged two hours, so only its lock, not its age, can keep it from being
  // removed.
  const auto then = std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
  std::filesystem::last_write_time(out, then);

  // Exactly two files go: the two aged past 600 seconds, unlocked and in the name form. Five
  // seconds is too young, and the other names do not fit the form.
  EXPECT_EQ(removeStalePackExtractions(folder().c_str(), 600), 2);
  EXPECT_FALSE(exists("~sbxWEa.bmp"));
  EXPECT_FALSE(exists("~sbxAZpairly.ini"));
  for (const char* kept :
       {"~sbxQQfresh.bmp", "~sbxwea.bmp", "~sbxWE", "sbxWEa.bmp", "target", "~sbxLKlink.bmp", "~sbxDRfolder"}) {
    EXPECT_TRUE(exists(kept)) << kept;
  }
  EXPECT_EQ(readFile(out), "live bytes");

  // Once the run is done with it (or gone), its extraction is stale as well.
  const std::string extracted = out;
  const int lock = resolver.pendingTempLock;
  // Closing the descriptor releases the lock the resolver held on its extraction. The field is set
  // to -1 first, so the resolver no longer holds that descriptor.
  resolver.pendingTempLock = -1;
  close(lock);
  EXPECT_EQ(removeStalePackExtractions(folder().c_str(), 600), 1);
  EXPECT_FALSE(exists(extracted));
  // The extraction is already gone, so nothing is recorded as pending any more.
  resolver.pendingTempFile.clear();
}

}  // namespace
