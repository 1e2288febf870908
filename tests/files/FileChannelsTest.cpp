// File channels: item round trips, byte layouts, line reading and the fatal misuse errors; the
// line-addressed document: selection, lookups, write-back and its non-fatal errors.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "commands/files/FileChannelCommands.h"
#include "files/FileChannels.h"
#include "files/LineDocument.h"
#include "runtime/RuntimeError.h"
#include "tests/files/ScratchDirectory.h"

namespace {

class ChannelTest : public ScratchDirectory {
 protected:
  void SetUp() override {
    ScratchDirectory::SetUp();
    errorCode = 0;
  }
  void TearDown() override {
    fileChannels.closeAll();
    lineDocument.clear();
    ScratchDirectory::TearDown();
  }

  // The file's bytes after body wrote them on channel 1.
  std::string bytesWrittenBy(const std::function<void()>& body) {
    EXPECT_EQ(cmdOpenFile(1, "out.bin", 0), 1);
    body();
    cmdCloseFile(1);
    return readFile("out.bin");
  }
};

// Ends the child process with 100 + the runtime error code, so the parent can tell them apart.
[[noreturn]] void exitWithCode(int code) { std::_Exit(100 + code); }

// Runs body in a child process and expects it to end with runtime error code.
#define EXPECT_RUNTIME_ERROR(body, code)      \
  EXPECT_EXIT(                                \
      {                                       \
        setRuntimeErrorHandler(exitWithCode); \
        body;                                 \
        std::_Exit(0);                        \
      },                                      \
      testing::ExitedWithCode(100 + (code)), "")

struct LayoutCase {
  const char* name;
  void (*write)(Number, Number);
  Number value;
  std::string bytes;
};

class ChannelLayout : public ChannelTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(ChannelLayout, WritesLittleEndianItems) {
  EXPECT_EQ(bytesWrittenBy([] { GetParam().write(1, GetParam().value); }), GetParam().bytes);
}

const LayoutCase kLayoutCases[] = {
    {"Word999", cmdWriteWord, 999, std::string("\xE7\x03", 2)},
    {"ByteMinusOneIsZero", cmdWriteByte, -1, std::string("\x00", 1)},
    {"Byte300KeepsTheLowBits", cmdWriteByte, 300, "\x2C"},
    {"ByteFractionDropped", cmdWriteByte, 255.9, "\xFF"},
    {"Long70000", cmdWriteLong, 70000, std::string("\x70\x11\x01\x00", 4)},
    {"LongSaturates", cmdWriteLong, 1e12, "\xFF\xFF\xFF\xFF"},
    {"LongNaNIsZero", cmdWriteLong, NAN, std::string(4, '\0')},
    {"WordOfLargeValueKeepsLowBits", cmdWriteWord, 65536 + 5, std::string("\x05\x00", 2)},
    {"NumberOneHighWordFirst", cmdWriteNumber, 1.0, std::string("\x00\x00\xF0\x3F\x00\x00\x00\x00", 8)},
    {"NumberLowWordSecond", cmdWriteNumber, 1.0 + 0x1p-52, std::string("\x00\x00\xF0\x3F\x01\x00\x00\x00", 8)},
};

INSTANTIATE_TEST_SUITE_P(Items, ChannelLayout, testing::ValuesIn(kLayoutCases),
                         [](const testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

TEST_F(ChannelTest, EveryItemKindRoundTrips) {
  const Number numbers[] = {0.0, -2.5, 1e300, -0.0, 123456.789, 5e-324};
  ASSERT_EQ(cmdOpenFile(3, "items.bin", 0), 1);
  cmdWriteByte(3, 255);
  cmdWriteWord(3, 65535);
  cmdWriteLong(3, 4294967295.0);
  for (Number n : numbers) cmdWriteNumber(3, n);
  cmdWriteString(3, "first line\r\n");
  cmdWriteString(3, "");
  cmdWriteString(3, "-12.5\nlast");
  cmdCloseFile(3);

  ASSERT_EQ(cmdOpenFile(3, "items.bin", 1), 1);
  EXPECT_EQ(cmdReadByte(3), 255);
  EXPECT_EQ(cmdReadWord(3), 65535);
  EXPECT_EQ(cmdReadLong(3), 4294967295.0);
  for (Number n : numbers) {
    const Number back = cmdReadNumber(3);
    EXPECT_EQ(back, n);
    EXPECT_EQ(std::signbit(back), std::signbit(n));
  }
  EXPECT_STREQ(cmdReadLine(3).cStr(), "first line");
  EXPECT_EQ(cmdReadLineNumber(3), -12.5);
  EXPECT_STREQ(cmdReadLine(3).cStr(), "last");
  cmdCloseFile(3);
}

TEST_F(ChannelTest, TheRecordFileFlow) {
  // Reading a record that does not exist yet fails to open; writing creates it.
  EXPECT_EQ(cmdOpenFile(1, "rekord.txt", 1), 0);
  ASSERT_EQ(cmdOpenFile(1, "rekord.txt", 0), 1);
  cmdWriteWord(1, 42);
  cmdCloseFile(1);
  ASSERT_EQ(cmdOpenFile(1, "REKORD.TXT", 1), 1);
  EXPECT_EQ(cmdReadWord(1), 42);
  cmdCloseFile(1);
  cmdCloseFile(1);  // closing an empty channel does nothing
}

TEST_F(ChannelTest, LineEndsAndLongLines) {
  writeFile("lines.txt", "crlf\r\nlf\nlone\rcr\r\n" + std::string(1030, 'x') + "\nend");
  ASSERT_EQ(cmdOpenFile(0, "lines.txt", 1), 1);
  EXPECT_STREQ(cmdReadLine(0).cStr(), "crlf");
  EXPECT_STREQ(cmdReadLine(0).cStr(), "lf");
  EXPECT_STREQ(cmdReadLine(0).cStr(), "lone\rcr");
  EXPECT_EQ(std::string(cmdReadLine(0).cStr()), std::string(1023, 'x'));
  EXPECT_EQ(std::string(cmdReadLine(0).cStr()), std::string(7, 'x'));
  EXPECT_STREQ(cmdReadLine(0).cStr(), "end");
}

TEST_F(ChannelTest, ReadByteIsUnsigned) {
  writeFile("ff.bin", "\xFF\xFF\xFF");
  ASSERT_EQ(cmdOpenFile(7, "ff.bin", 1), 1);
  EXPECT_EQ(cmdReadByte(7), 255);
  EXPECT_EQ(cmdReadWord(7), 65535);
}

TEST_F(ChannelTest, FailedOpenEmptiesTheChannel) {
  ASSERT_EQ(cmdOpenFile(2, "a.bin", 0), 1);
  EXPECT_EQ(cmdOpenFile(2, "missing.bin", 1), 0);
  EXPECT_FALSE(fileChannels.isOpen(2));
}

TEST_F(ChannelTest, ChannelNumbersAreTruncated) {
  ASSERT_EQ(cmdOpenFile(7.9, "a.bin", 0), 1);
  EXPECT_TRUE(fileChannels.isOpen(7));
  EXPECT_EQ(cmdOpenFile(-0.5, "b.bin", 0), 1);
  EXPECT_TRUE(fileChannels.isOpen(0));
}

TEST_F(ChannelTest, BadChannelNumberIsError7) {
  EXPECT_RUNTIME_ERROR(cmdOpenFile(8, "a.bin", 0), kAllocationError);
  EXPECT_RUNTIME_ERROR(cmdOpenFile(-1, "a.bin", 0), kAllocationError);
  EXPECT_RUNTIME_ERROR(cmdCloseFile(8), kAllocationError);
  EXPECT_RUNTIME_ERROR(cmdWriteByte(1e10, 1), kAllocationError);
  EXPECT_RUNTIME_ERROR(cmdReadLine(-3), kAllocationError);
}

TEST_F(ChannelTest, TransferFailuresAreError3) {
  writeFile("two.bin", "ab");
  EXPECT_RUNTIME_ERROR(cmdReadByte(4), kChannelIoError);  // empty channel
  EXPECT_RUNTIME_ERROR(cmdWriteString(4, ""), kChannelIoError);
  EXPECT_RUNTIME_ERROR((cmdOpenFile(4, "two.bin", 1), cmdReadLong(4)), kChannelIoError);  // short read
  EXPECT_RUNTIME_ERROR((cmdOpenFile(4, "two.bin", 1), cmdReadLine(4), cmdReadLine(4)), kChannelIoError);
  EXPECT_RUNTIME_ERROR((cmdOpenFile(4, "two.bin", 1), cmdReadLineNumber(4), cmdReadLineNumber(4)), kChannelIoError);
  EXPECT_RUNTIME_ERROR((cmdOpenFile(4, "w.bin", 0), cmdReadByte(4)), kChannelIoError);  // read on a written file
}

TEST_F(ChannelTest, EmptyStringWritesNothing) {
  EXPECT_EQ(bytesWrittenBy([] { cmdWriteString(1, ""); }), "");
}

TEST_F(ChannelTest, ExitCleanUpFlushesOpenChannels) {
  EXPECT_EXIT(
      {
        cmdOpenFile(5, "flushed.bin", 0);
        cmdWriteWord(5, 999);
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(readFile("flushed.bin"), "\xE7\x03");
}

TEST_F(ChannelTest, AWriteThatCannotReachTheDiskIsError3) {
  // The device takes the bytes into the stream's buffer; they fail only when they are flushed.
  EXPECT_RUNTIME_ERROR((cmdOpenFile(2, "/dev/full", 0), cmdWriteWord(2, 999), cmdCloseFile(2)), kChannelIoError);
  // Reopening the channel closes the failed file first.
  EXPECT_RUNTIME_ERROR((cmdOpenFile(2, "/dev/full", 0), cmdWriteWord(2, 999), cmdOpenFile(2, "a.bin", 0)),
                       kChannelIoError);
  // The exit clean-up closes it without ending the program a second time.
  EXPECT_EXIT((cmdOpenFile(2, "/dev/full", 0), cmdWriteWord(2, 999), std::exit(0)), testing::ExitedWithCode(0), "");
}

TEST_F(ChannelTest, FoldersAndPipesDoNotOpen) {
  std::filesystem::create_directory("folder");
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  EXPECT_EQ(cmdOpenFile(1, "folder", 1), 0);
  EXPECT_EQ(cmdOpenFile(1, "folder", 0), 0);
  // Opening a pipe waits for its other end: the alarm ends a child that hangs.
  EXPECT_EXIT(
      {
        alarm(10);
        std::_Exit(
            cmdOpenFile(1, "pipe", 1) == 0 && cmdOpenFile(1, "PIPE", 1) == 0 && cmdOpenFile(1, "pipe", 0) == 0 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

using LineDocumentTest = ChannelTest;

TEST_F(LineDocumentTest, CrLfAndLfFilesReadTheSame) {
  writeFile("crlf.txt", "one\t\r\ntwo  \r\n\r\nthree");
  writeFile("lf.txt", "one\t\ntwo  \n\nthree");
  for (const char* name : {"crlf.txt", "lf.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_STREQ(cmdReadFileLine(name, 0).cStr(), "one");    // trailing control bytes are dropped
    EXPECT_STREQ(cmdReadFileLine(name, 1).cStr(), "two  ");  // spaces are text
    EXPECT_STREQ(cmdReadFileLine(name, 2).cStr(), "NO_DATA");
    EXPECT_STREQ(cmdReadFileLine(name, 3).cStr(), "three");
    EXPECT_STREQ(cmdReadFileLine(name, 4).cStr(), "NO_DATA");
    EXPECT_EQ(lineDocument.lastLine, 3);
  }
  EXPECT_EQ(errorCode, 0);
}

TEST_F(LineDocumentTest, MissingFileAndBadLineNumbers) {
  EXPECT_STREQ(cmdReadFileLine("missing.txt", 0).cStr(), "NO_FILE");
  EXPECT_EQ(errorCode, kChannelIoError);
  EXPECT_EQ(cmdReadFileLineNumber("other-missing.txt", 0), 0);
  errorCode = 0;
  writeFile("a.txt", "1\n");
  for (Number line : {256.0, 300.0, -1.0, 1e20}) {
    SCOPED_TRACE(line);
    errorCode = 0;
    EXPECT_STREQ(cmdReadFileLine("a.txt", line).cStr(), "NO_DATA");
    EXPECT_EQ(errorCode, kAllocationError);
  }
  errorCode = 0;
  cmdWriteFileLine("a.txt", 256, "x");
  EXPECT_EQ(errorCode, kAllocationError);
  EXPECT_STREQ(cmdReadFileLine("a.txt", 255.7).cStr(), "NO_DATA");
}

TEST_F(LineDocumentTest, NumbersReadAndWrite) {
  writeFile("n.txt", "12.5\n  -3\nabc\n");
  EXPECT_EQ(cmdReadFileLineNumber("n.txt", 0), 12.5);
  EXPECT_EQ(cmdReadFileLineNumber("n.txt", 1), -3);
  EXPECT_EQ(cmdReadFileLineNumber("n.txt", 2), 0);
  cmdWriteFileLineNumber("n.txt", 3, 0.5);
  EXPECT_STREQ(cmdReadFileLine("n.txt", 3).cStr(), ".5");
}

TEST_F(LineDocumentTest, WritingANewFileCreatesItWhenAnotherIsSelected) {
  cmdWriteFileLine("new.txt", 5, "five");
  EXPECT_EQ(errorCode, kChannelIoError);  // the load failed; writing goes on
  EXPECT_FALSE(exists("new.txt"));
  EXPECT_STREQ(cmdReadFileLine("new.txt", 5).cStr(), "five");
  cmdReadFileLine("other.txt", 0);
  EXPECT_EQ(readFile("new.txt"), "\r\n\r\n\r\n\r\n\r\nfive\r\n");
}

TEST_F(LineDocumentTest, ReplacingALineWritesExactlyUpToLastLine) {
  writeFile("doc.txt", "a\nb\nc\n");
  cmdWriteFileLine("doc.txt", 1, "B");
  cmdWriteFileLine("doc.txt", 0, std::string(1100, 'y').c_str());
  cmdReadFileLine("x.txt", 0);
  EXPECT_EQ(readFile("doc.txt"), std::string(1023, 'y') + "\r\nB\r\nc\r\n");
}

TEST_F(LineDocumentTest, UnchangedDocumentIsNotRewritten) {
  writeFile("doc.txt", "a\nb\n");
  cmdReadFileLine("doc.txt", 0);
  cmdReadFileLine("x.txt", 0);
  EXPECT_EQ(readFile("doc.txt"), "a\nb\n");
}

TEST_F(LineDocumentTest, NamesDifferingInCaseAreDifferentDocuments) {
  writeFile("a.txt", "old\n");
  cmdWriteFileLine("a.txt", 0, "new");
  // Selecting A.TXT writes a.txt back first, then loads it again through the case search.
  EXPECT_STREQ(cmdReadFileLine("A.TXT", 0).cStr(), "new");
  EXPECT_EQ(readFile("a.txt"), "new\r\n");
  EXPECT_EQ(lineDocument.fileName, "A.TXT");
}

TEST_F(LineDocumentTest, OnlyTheFirst256LinesLoad) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += std::to_string(i) + "\n";
  writeFile("long.txt", text);
  EXPECT_STREQ(cmdReadFileLine("long.txt", 255).cStr(), "255");
  EXPECT_EQ(lineDocument.lastLine, 255);
}

struct LossyDocumentCase {
  const char* name;
  std::string text;
};

void PrintTo(const LossyDocumentCase& c, std::ostream* out) { *out << c.name; }

class LossyDocument : public LineDocumentTest, public testing::WithParamInterface<LossyDocumentCase> {};

// A document that the 256 slots cannot hold whole is never written back shorter than it was read;
// the refusal is error code 3 and the program goes on.
TEST_P(LossyDocument, IsNotWrittenBackCut) {
  writeFile("doc.txt", GetParam().text);
  EXPECT_STREQ(cmdReadFileLine("doc.txt", 0).cStr(), "first");
  cmdWriteFileLine("doc.txt", 1, "changed");
  EXPECT_STREQ(cmdReadFileLine("doc.txt", 1).cStr(), "changed");
  EXPECT_EQ(errorCode, 0);
  cmdReadFileLine("other.txt", 0);
  EXPECT_EQ(errorCode, kChannelIoError);
  EXPECT_EQ(readFile("doc.txt"), GetParam().text);
}

std::string linesUpTo(int count) {
  std::string text = "first\n";
  for (int i = 1; i < count; ++i) text += std::to_string(i) + "\n";
  return text;
}

const LossyDocumentCase kLossyDocumentCases[] = {
    {"MoreThan256Lines", linesUpTo(300)},
    {"OneLineMoreThan256", linesUpTo(257)},
    {"LastOfMoreThan256LinesWithoutLineEnd", linesUpTo(256) + "x"},
    {"LineLongerThanASlot", "first\n" + std::string(1500, 'x') + "\nlast\n"},
    {"NulInsideALine", std::string("first\nab\0cd\nlast\n", 17)},
    {"NulAtTheEnd", std::string("first\nsecond\0", 14)},
};

INSTANTIATE_TEST_SUITE_P(Cases, LossyDocument, testing::ValuesIn(kLossyDocumentCases),
                         [](const testing::TestParamInfo<LossyDocumentCase>& info) { return info.param.name; });

// Whether the slots give the input back: the write-back ends every slot with a line end, so with
// CR LF read as LF the slots joined must be the input, or the input plus one final line end.
bool slotsHoldTheWholeText(const std::string& input, const LineDocument& document) {
  std::string normalised;
  for (size_t i = 0; i < input.size(); ++i)
    if (!(input[i] == '\r' && i + 1 < input.size() && input[i + 1] == '\n')) normalised += input[i];
  std::string joined;
  for (int k = 0; k <= document.lastLine; ++k) joined += document.lines[k] + "\n";
  return joined == normalised || joined == normalised + "\n";
}

// Random documents of short and long lines, line ends of both kinds, stray CRs and NULs: the load
// marks exactly those that the slots cannot give back whole.
TEST(LineDocumentLoad, MarksExactlyTheDocumentsTheSlotsCannotHold) {
  std::mt19937 random(20);
  int marked = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string input;
    const int lines = static_cast<int>(random() % 300);
    for (int line = 0; line < lines; ++line) {
      const size_t length = random() % 400 == 0 ? 1000 + random() % 1100 : random() % 40;
      for (size_t i = 0; i < length; ++i) {
        const unsigned pick = random() % 30000;
        input += pick == 0 ? '\0' : pick < 3 ? '\r' : static_cast<char>('a' + pick % 26);
      }
      if (line + 1 < lines || random() % 2 == 0) input += random() % 2 == 0 ? "\r\n" : "\n";
    }
    FILE* file = input.empty() ? std::fopen("/dev/null", "rb") : fmemopen(input.data(), input.size(), "rb");
    ASSERT_NE(file, nullptr);
    LineDocument document;
    document.loadFrom(file);
    std::fclose(file);
    ASSERT_EQ(document.keepsUnreadText, !slotsHoldTheWholeText(input, document)) << "round " << round;
    marked += document.keepsUnreadText ? 1 : 0;
  }
  // Both kinds occur often enough to mean something.
  EXPECT_GT(marked, 600);
  EXPECT_LT(marked, 2400);
}

TEST_F(LineDocumentTest, DocumentsTheSlotsHoldWholeAreWrittenBack) {
  // Exactly 256 lines, and a last line of exactly one slot without a line end.
  std::string text = "first\n";
  for (int i = 1; i < 255; ++i) text += std::to_string(i) + "\n";
  text += std::string(1023, 'z');
  writeFile("doc.txt", text);
  cmdWriteFileLine("doc.txt", 1, "changed");
  cmdReadFileLine("other.txt", 0);
  errorCode = 0;
  EXPECT_STREQ(cmdReadFileLine("doc.txt", 1).cStr(), "changed");
  EXPECT_EQ(std::string(cmdReadFileLine("doc.txt", 255).cStr()), std::string(1023, 'z'));
  EXPECT_EQ(lineDocument.lastLine, 255);
  EXPECT_EQ(errorCode, 0);
}

TEST_F(LineDocumentTest, AnUnreadableFileIsNotReplaced) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  writeFile("locked.txt", "secret\n");
  std::filesystem::permissions("locked.txt", std::filesystem::perms::owner_write);
  cmdWriteFileLine("locked.txt", 0, "overwritten");
  cmdReadFileLine("other.txt", 0);
  std::filesystem::permissions("locked.txt", std::filesystem::perms::owner_all);
  EXPECT_EQ(readFile("locked.txt"), "secret\n");
}

TEST_F(LineDocumentTest, ExitCleanUpWritesAChangedDocument) {
  EXPECT_EXIT(
      {
        cmdWriteFileLine("exit.txt", 1, "one");
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(readFile("exit.txt"), "\r\none\r\n");
}

}  // namespace
