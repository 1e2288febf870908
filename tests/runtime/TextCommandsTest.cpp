// The text commands: substring rules, case and character codes, replace, split and the
// fixed-point formatter.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "commands/runtime/TextCommands.h"

namespace {

struct MidCase {
  const char* text;
  Number start;
  Number count;
  const char* result;
};

// Start and count are truncated toward zero, and a NaN for either reads as 0. A negative start, or
// one at or past the end, gives empty text, and the count is cut to the characters left. With a
// start of 4294967295 and a count of 4294967297, the result must still be empty.
TEST(MidText, TakesTheRangeInsideTheText) {
  const MidCase cases[] = {
      {"007", 0, 1, "0"},       {"hello", 1, 3, "ell"},  {"hello", 3, 10, "lo"},  // count past the end
      {"hello", 5, 1, ""},      {"hello", 6, 1, ""},     {"hello", -1, 3, ""},
      {"hello", 0, 0, ""},      {"hello", 2, -1, ""},    {"abc", 1.9, 1.9, "b"},  // both truncated
      {"hello", 0, 5, "hello"}, {"", 0, 3, ""},          {"hello", 1, 1e300, "ello"},
      {"hello", 1e300, 1, ""},  {"hello", NAN, 2, "he"}, {"hello", 4294967295.0, 4294967297.0, ""},
      {"hello", 2, NAN, ""},
  };
  for (const MidCase& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << "\" " << c.start << ' ' << c.count);
    EXPECT_STREQ(cmdMidText(c.text, c.start, c.count).cStr(), c.result);
  }
}

// Only A to Z and a to z change. Bytes such as \xC4 and \xE4 stay as they are, and so do @ [ ` {,
// which sit just outside the letter ranges. The result is a new string.
TEST(TextCase, ChangesOnlyAsciiLetters) {
  const RuntimeString mixed("Karten-Satz 7 \xC4\xE4z@[`{");
  EXPECT_STREQ(cmdLowerCase(mixed).cStr(), "karten-satz 7 \xC4\xE4z@[`{");
  EXPECT_STREQ(cmdUpperCase(mixed).cStr(), "KARTEN-SATZ 7 \xC4\xE4Z@[`{");
  EXPECT_STREQ(mixed.cStr(), "Karten-Satz 7 \xC4\xE4z@[`{");  // the argument is untouched
  EXPECT_STREQ(cmdLowerCase("").cStr(), "");
}

// The first byte is read as unsigned, and empty text gives 0. Going back, the code is truncated
// and reduced modulo 256: 321 gives 65 ("A"), 1e20 saturates and ends in 255, and a result of 0 or
// a negative code gives empty text.
TEST(CharacterCodes, AreUnsignedBytes) {
  EXPECT_EQ(cmdCharCode("\xC8xyz"), 200);
  EXPECT_EQ(cmdCharCode("A"), 65);
  EXPECT_EQ(cmdCharCode(""), 0);
  const struct {
    Number code;
    const char* text;
  } cases[] = {{65, "A"}, {321, "A"}, {200.7, "\xC8"}, {0, ""}, {256, ""}, {-5, ""}, {1e20, "\xFF"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_STREQ(cmdCharFromCode(c.code).cStr(), c.text);
  }
}

// After each replacement the scan resumes past the inserted text, and matches never overlap. So
// "aaa" with "a" replaced by "aa" stops at six letters, "abb" becomes "ab" without a second match,
// and an empty search text changes nothing.
TEST(ReplaceText, ReplacesLeftToRightWithoutRescanningInsertions) {
  const struct {
    const char* text;
    const char* find;
    const char* replacement;
    const char* result;
  } cases[] = {
      {"a-b-c", "-", "+", "a+b+c"}, {"abb", "ab", "a", "ab"}, {"aaa", "a", "aa", "aaaaaa"},
      {"aaa", "aa", "b", "ba"},     {"abc", "", "x", "abc"},  {"abc", "abc", "", ""},
      {"abc", "x", "y", "abc"},     {"", "a", "b", ""},       {"xax", "a", "", "xx"},
      {"a.b", ".", "...", "a...b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " / " << c.find << " / " << c.replacement);
    EXPECT_STREQ(cmdReplaceText(c.text, c.find, c.replacement).cStr(), c.result);
  }
}

// Growing from 2000 to 4000 characters crosses several 512-byte capacity steps while the string is
// being built.
TEST(ReplaceText, HandlesTextsPastOneGrowthStep) {
  const std::string longText(2000, 'x');
  const RuntimeString result = cmdReplaceText(longText.c_str(), "x", "yz");
  EXPECT_EQ(result.size(), 4000);
  std::string expected;
  for (int i = 0; i < 2000; ++i) expected += "yz";
  EXPECT_EQ(std::string(result.cStr()), expected);
}

// Every character in the delimiter set splits the text, and runs of delimiters or delimiters at
// either end add no empty parts. An empty set keeps the text whole. The array is resized to the
// count of parts, which drops the "old" element, and the count is also the return value.
TEST(SplitText, StoresTheNonEmptyParts) {
  const struct {
    const char* text;
    const char* delimiters;
    std::vector<const char*> parts;
  } cases[] = {
      {"a,b", ",", {"a", "b"}},
      {",a,,b,", ",", {"a", "b"}},
      {"karo; herz pik", "; ", {"karo", "herz", "pik"}},
      {"abc", "", {"abc"}},
      {",,,", ",", {}},
      {"", ",", {}},
      {"\xE4,\xF6", ",", {"\xE4", "\xF6"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << "\" by \"" << c.delimiters << '"');
    StringArray parts;
    parts.dimension(10);
    parts.element(9) = "old";
    EXPECT_EQ(cmdSplitText(c.text, parts, c.delimiters), static_cast<Number>(c.parts.size()));
    EXPECT_EQ(parts.bounds(0), static_cast<Number>(c.parts.size()));
    for (size_t n = 0; n < c.parts.size(); ++n) EXPECT_STREQ(parts.element(n).cStr(), c.parts[n]);
  }
}

// The text and the delimiters may be elements of the very array that receives the parts: the
// command empties and refills that array, so it must work on its own copies of both.
TEST(SplitText, ArgumentsThatAreElementsOfTheTargetArray) {
  const struct {
    const char* name;
    bool textInArray;
    bool delimitersInArray;
  } cases[] = {{"text", true, false}, {"delimiters", false, true}, {"both", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RuntimeString text("karo,herz;pik");
    const RuntimeString delimiters(",;");
    StringArray parts;
    parts.dimension(64);  // emptying the array gives its block back
    parts.element(0) = text;
    parts.element(1) = delimiters;
    const RuntimeString& textArgument = c.textInArray ? parts.element(0) : text;
    const RuntimeString& delimiterArgument = c.delimitersInArray ? parts.element(1) : delimiters;
    EXPECT_EQ(cmdSplitText(textArgument, parts, delimiterArgument), 3);
    // Reading an element past the extent ends the process with runtime error 9, so a wrong extent
    // is reported here and the case is skipped.
    if (parts.bounds(0) != 3) {
      ADD_FAILURE() << "extent " << parts.bounds(0);
      continue;
    }
    EXPECT_STREQ(parts.element(0).cStr(), "karo");
    EXPECT_STREQ(parts.element(1).cStr(), "herz");
    EXPECT_STREQ(parts.element(2).cStr(), "pik");
  }
}

// A positive width pads on the left and a negative one on the right, and both arguments are
// truncated, so 6.9 and 2.9 act as 6 and 2. Negative decimals act as 0, so 7.6 rounds to 8. NaN
// and infinity print as nan and inf, padded to the width.
TEST(FormatNumberCommand, PrintsFixedPoint) {
  const struct {
    Number width;
    Number decimals;
    Number value;
    const char* text;
  } cases[] = {
      {6, 2, 3.14159, "  3.14"}, {0, 0, 2.5, "2"},    {-6, 1, 3.14159, "3.1   "}, {1, 3, -1, "-1.000"},
      {6.9, 2.9, 1, "  1.00"},   {3, -2, 7.6, "  8"}, {0, 2, NAN, "nan"},         {5, 0, -INFINITY, " -inf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << ' ' << c.decimals << ' ' << c.value);
    EXPECT_STREQ(cmdFormatNumber(c.width, c.decimals, c.value).cStr(), c.text);
  }
}

// Output is capped at 511 characters, the 512-byte block less its terminator, however large the
// width or decimals. A width of 1000 fills all 511 characters with padding before the digits would
// begin.
TEST(FormatNumberCommand, StopsAt511CharactersWhateverTheRequest) {
  EXPECT_EQ(cmdFormatNumber(600, 2, 1).size(), 511);
  EXPECT_EQ(cmdFormatNumber(2147483647.0, 2, 1).size(), 511);
  EXPECT_EQ(cmdFormatNumber(-4e9, 2, 1).size(), 511);
  const RuntimeString manyDecimals = cmdFormatNumber(0, 1e9, 0.5);
  EXPECT_EQ(manyDecimals.size(), 511);
  EXPECT_EQ(std::string(manyDecimals.cStr()), "0.5" + std::string(508, '0'));
  const RuntimeString wide = cmdFormatNumber(1000, 0, 42);
  EXPECT_EQ(std::string(wide.cStr()), std::string(511, ' '));  // the digits lie beyond the limit
}

// The "C" locale is restored before the possible skip so that no later test runs under German
// rules.
TEST(FormatNumberCommand, UsesAPointInAnyLocale) {
  const char* german = std::setlocale(LC_ALL, "de_DE.UTF-8");
  EXPECT_STREQ(cmdFormatNumber(0, 2, 1.5).cStr(), "1.50");
  std::setlocale(LC_ALL, "C");
  if (german == nullptr) GTEST_SKIP() << "no German locale installed; checked under C only";
}

// These commands give the same text form and parsing rules as formatNumber and parseNumber.
TEST(NumberTextConversions, AreTheValueLayerForms) {
  EXPECT_STREQ(cmdNumberToText(0.5).cStr(), ".5");
  EXPECT_STREQ(cmdNumberToText(1e10).cStr(), "1.000000000e+10");
  EXPECT_EQ(cmdTextToNumber(" 12abc"), 12);
  EXPECT_EQ(cmdTextLength("abc"), 3);
}

}  // namespace
