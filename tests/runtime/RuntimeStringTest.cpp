// RuntimeString growth and ownership, the text form of Numbers, and the mixed operators.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <string>

#include "runtime/RuntimeString.h"
#include "support/CaseName.h"

namespace {

// Default-constructed strings point at one shared empty buffer with capacity 0, so creating one
// allocates nothing.
TEST(RuntimeString, FreshStringSharesTheEmptyBuffer) {
  RuntimeString s;
  EXPECT_EQ(s.capacityBytes(), 0);
  EXPECT_EQ(s.size(), 0);
  EXPECT_STREQ(s.cStr(), "");
  RuntimeString t;
  EXPECT_EQ(s.rawData(), t.rawData());
}

// Capacity is the next multiple of 512 strictly above the request, which leaves room for the
// terminator. So 511 gives 512, 512 gives 1024 and 1000 gives 1024. Reserving 10 after 2000 keeps
// 2048, because a reserve never shrinks the buffer.
struct ReserveCase {
  uint32_t before;  // reserve applied first (UINT32_MAX: none)
  uint32_t request;
  int32_t capacity;
};

class RuntimeStringReserve : public testing::TestWithParam<ReserveCase> {};

TEST_P(RuntimeStringReserve, CapacityExceedsTheRequestInSteps) {
  RuntimeString s;
  if (GetParam().before != UINT32_MAX) s.reserve(GetParam().before);
  s.reserve(GetParam().request);
  EXPECT_EQ(s.capacityBytes(), GetParam().capacity);
}

INSTANTIATE_TEST_SUITE_P(Growth, RuntimeStringReserve,
                         testing::Values(ReserveCase{UINT32_MAX, 0, 512}, ReserveCase{UINT32_MAX, 511, 512},
                                         ReserveCase{0, 511, 512}, ReserveCase{0, 512, 1024},
                                         ReserveCase{UINT32_MAX, 1000, 1024}, ReserveCase{2000, 10, 2048}),
                         [](const testing::TestParamInfo<ReserveCase>& info) {
                           const ReserveCase& c = info.param;
                           // Test names must be unique identifiers, so the earlier reserve is
                           // added to the name only when one was applied.
                           if (c.before == UINT32_MAX) return testsupport::caseNameOf("Request", c.request);
                           return testsupport::caseNameOf("Request", c.request, "_after", c.before);
                         });

// Even an empty append moves the string off the shared empty buffer and onto its first 512-byte
// block.
TEST(RuntimeString, AppendingEmptyToEmptyAllocates) {
  RuntimeString s;
  s.append("");
  EXPECT_EQ(s.size(), 0);
  EXPECT_EQ(s.capacityBytes(), 512);
}

TEST(RuntimeString, CopiesNeverShareBuffers) {
  RuntimeString a("abc");
  RuntimeString b(a);
  EXPECT_NE(a.rawData(), b.rawData());
  b.append("d");
  EXPECT_STREQ(a.cStr(), "abc");
  EXPECT_STREQ(b.cStr(), "abcd");
}

// The source of this append is the string's own buffer, and growing from 500 to 1000 bytes
// (capacity 1024) replaces that buffer, so the text must still be read correctly.
TEST(RuntimeString, AppendOwnTextSurvivesGrowth) {
  RuntimeString s(std::string(500, 'x').c_str());
  s.append(s);
  EXPECT_EQ(s.size(), 1000);
  EXPECT_EQ(s.capacityBytes(), 1024);
  EXPECT_EQ(std::string(s.cStr()), std::string(1000, 'x'));
}

// After text is written into the buffer directly, syncLength sets the size by finding the
// terminator. truncateAt ignores a position beyond the buffer instead of writing there.
TEST(RuntimeString, WritableBufferAndSyncLength) {
  RuntimeString s;
  char* buffer = s.writableBuffer(20);
  std::snprintf(buffer, 21, "hello");
  s.syncLength();
  EXPECT_EQ(s.size(), 5);
  s.truncateAt(2);
  EXPECT_STREQ(s.cStr(), "he");
  s.truncateAt(100000);  // outside the buffer: ignored
  EXPECT_STREQ(s.cStr(), "he");
}

// syncLength stops at the first NUL, so the bytes after it are not counted.
TEST(RuntimeString, EmbeddedNulEndsTheText) {
  RuntimeString s;
  char* buffer = s.writableBuffer(8);
  std::memcpy(buffer, "ab\0cd", 6);
  s.syncLength();
  EXPECT_EQ(s.size(), 2);
}

// The table fixes the text form. The leading zero before the point is dropped (.5), at most ten
// significant digits are kept (1/3 gives .3333333333), and whole numbers up to 9999999999 print as
// digits. From 1e10 upward, and for 0.00001, the form switches to an exponent with nine decimals.
struct FormatCase {
  double value;
  const char* text;
};

class FormatNumberTable : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatNumberTable, GivesTheTextForm) { EXPECT_STREQ(formatNumber(GetParam().value).cStr(), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(Table, FormatNumberTable,
                         testing::Values(FormatCase{0, "0"}, FormatCase{1, "1"}, FormatCase{-1, "-1"},
                                         FormatCase{12, "12"}, FormatCase{100, "100"}, FormatCase{999, "999"},
                                         FormatCase{0.5, ".5"}, FormatCase{-0.5, "-.5"}, FormatCase{0.1, ".1"},
                                         FormatCase{1.25, "1.25"}, FormatCase{1.0 / 3.0, ".3333333333"},
                                         FormatCase{123456.789, "123456.789"}, FormatCase{9999999999.0, "9999999999"},
                                         FormatCase{10000000000.0, "1.000000000e+10"},
                                         FormatCase{0.00001, "1.000000000e-05"}, FormatCase{-0.25, "-.25"}),
                         [](const testing::TestParamInfo<FormatCase>& info) {
                           return testsupport::caseNameFrom(info.param.text);
                         });

// Numbers and int32 values convert through the same text form, and a string built from a number
// gets a 512-byte block.
TEST(FormatNumber, ConstructionsFromNumbersAndIntegers) {
  EXPECT_STREQ(RuntimeString(Number{2.5}).cStr(), "2.5");
  EXPECT_STREQ(RuntimeString(int32_t{-42}).cStr(), "-42");
  EXPECT_EQ(RuntimeString(Number{2.5}).capacityBytes(), 512);
}

struct ParseCase {
  const char* text;
  double value;
};

class ParseNumberTable : public testing::TestWithParam<ParseCase> {};

// Leading spaces are skipped, the number ends at the first character that cannot continue it, and
// text with no number reads as 0. A comma is not a decimal point, so "1,5" reads as 1.
TEST_P(ParseNumberTable, ReadsTheLeadingNumber) { EXPECT_EQ(parseNumber(GetParam().text), GetParam().value); }

INSTANTIATE_TEST_SUITE_P(Table, ParseNumberTable,
                         testing::Values(ParseCase{"12abc", 12}, ParseCase{"abc", 0}, ParseCase{" 7", 7},
                                         ParseCase{"-3.5e2", -350}, ParseCase{"", 0}, ParseCase{"1,5", 1}),
                         [](const testing::TestParamInfo<ParseCase>& info) {
                           return testsupport::caseNameFrom(info.param.text);
                         });

// German locales use a comma as the decimal separator, and parsing and formatting must still use
// the point. The locale is set back to "C" before the possible skip so that later tests do not run
// under German rules.
TEST(ParseNumber, IgnoresTheProcessLocale) {
  const char* german = std::setlocale(LC_ALL, "de_DE.UTF-8");
  if (german == nullptr) german = std::setlocale(LC_ALL, "de_DE");
  EXPECT_EQ(parseNumber("1.5"), 1.5);
  EXPECT_EQ(parseNumber("1,5"), 1.0);
  EXPECT_STREQ(formatNumber(1.5).cStr(), "1.5");
  std::setlocale(LC_ALL, "C");
  if (german == nullptr) GTEST_SKIP() << "no German locale installed; checked under C only";
}

// Numbers of any type joined to text take the text form of formatNumber, so 0.25f becomes ".25"
// with no leading zero.
TEST(RuntimeStringOperators, ConcatenationMixesNumbers) {
  RuntimeString name("card");
  EXPECT_STREQ((name + Number{3}).cStr(), "card3");
  EXPECT_STREQ((Number{0.5} + name).cStr(), ".5card");
  EXPECT_STREQ((name + int32_t{7}).cStr(), "card7");
  EXPECT_STREQ((name + 0.25f).cStr(), "card.25");
  EXPECT_STREQ(("x" + name + ".bmp").cStr(), "xcard.bmp");
}

// Comparisons return 1.0 or 0.0. Text against text compares bytes, which puts "10" before "9", and
// \xC8 above 'a' shows the bytes are compared as unsigned. Text against a number compares values.
// The three-way compareTextWithNumber gives -1, 0 or 1, and 0 against NaN.
TEST(RuntimeStringOperators, TextComparesBytesNumbersCompareValues) {
  RuntimeString ten("10");
  EXPECT_EQ(ten < RuntimeString("9"), 1.0);  // byte order
  EXPECT_EQ(ten > Number{9}, 1.0);           // numeric
  EXPECT_EQ(ten == int32_t{10}, 1.0);
  EXPECT_EQ(ten == "10", 1.0);
  EXPECT_EQ(RuntimeString("\xC8") > "a", 1.0);  // unsigned bytes
  EXPECT_EQ(compareTextWithNumber(ten, 11), -1);
  EXPECT_EQ(compareTextWithNumber(ten, NAN), 0);
}

// Against NaN every comparison is false except !=, which matches IEEE comparison of the values.
TEST(RuntimeStringOperators, NaNIsUnorderedExceptNotEqual) {
  RuntimeString one("1");
  EXPECT_EQ(one == Number{NAN}, 0.0);
  EXPECT_EQ(one != Number{NAN}, 1.0);
  EXPECT_EQ(one <= Number{NAN}, 0.0);
  EXPECT_EQ(one >= Number{NAN}, 0.0);
}

}  // namespace

namespace {

TEST(RuntimeStringDeathTest, AnUnrepresentableSizeIsError7) {
  // Capacities are int32 multiples of 512: a request that cannot be grown to one must fail
  // rather than wrap to a small buffer.
  const uint32_t requests[] = {0xFFFFFFFFu, 0x80000000u, 0x7FFFFE00u};
  // Rounding 0x7FFFFE00 up to the next multiple of 512 gives 0x80000000, which no longer fits an
  // int32, so all three requests must end the process.
  for (uint32_t request : requests) {
    SCOPED_TRACE(request);
    RuntimeString s("abc");
    EXPECT_EXIT(s.reserve(request), testing::ExitedWithCode(7), "runtime error 7");
    EXPECT_EXIT(s.writableBuffer(request), testing::ExitedWithCode(7), "runtime error 7");
  }
}

}  // namespace
