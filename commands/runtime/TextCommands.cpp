// The text commands.
#include "commands/runtime/TextCommands.h"

#include <locale.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The text with every byte in [first, last] moved by delta.
RuntimeString shiftedRange(const RuntimeString& text, unsigned char first, unsigned char last, int delta) {
  RuntimeString result(text);
  char* bytes = result.writableBuffer(static_cast<uint32_t>(result.size()));
  for (int32_t n = 0; n < result.size(); ++n) {
    const unsigned char c = static_cast<unsigned char>(bytes[n]);
    if (c >= first && c <= last) bytes[n] = static_cast<char>(c + delta);
  }
  return result;
}

// Largest field width and precision handed to the formatter. Beyond them the first 511
// characters of the result cannot change (a double has at most 1074 decimals that are not 0), but
// the formatter's work would grow without bound.
constexpr int32_t kLargestFieldWidth = 2048;
constexpr int32_t kLargestDecimals = 1100;
constexpr int kFormatResultLimit = 511;

}  // namespace

Number cmdTextLength(const RuntimeString& text) { return text.size(); }

RuntimeString cmdMidText(const RuntimeString& text, Number start, Number count) {
  const Number length = text.size();
  const Number end = toUInt32(start + count);
  if (length < end) count = length - start;
  if (count <= 0 || start > length || start < 0) return RuntimeString();
  const int32_t from = toInt32(start);
  const int32_t taken = std::min(toInt32(count), text.size() - from);
  if (taken <= 0) return RuntimeString();
  RuntimeString result;
  result.append(text.cStr() + from, static_cast<uint32_t>(taken));
  return result;
}

RuntimeString cmdLowerCase(const RuntimeString& text) { return shiftedRange(text, 'A', 'Z', 32); }

RuntimeString cmdUpperCase(const RuntimeString& text) { return shiftedRange(text, 'a', 'z', -32); }

Number cmdCharCode(const RuntimeString& text) { return static_cast<unsigned char>(text.cStr()[0]); }

RuntimeString cmdCharFromCode(Number code) {
  const char bytes[2] = {static_cast<char>(toUInt32(code) & 0xFF), '\0'};
  return RuntimeString(bytes);
}

RuntimeString cmdReplaceText(const RuntimeString& text, const RuntimeString& find, const RuntimeString& replacement) {
  if (find.empty()) return text;
  // The search goes on right after each inserted replacement, so it sees exactly the original
  // text after the match: one pass over the original gives the same result.
  RuntimeString result;
  const char* rest = text.cStr();
  while (const char* hit = std::strstr(rest, find.cStr())) {
    result.append(rest, static_cast<uint32_t>(hit - rest));
    result.append(replacement);
    rest = hit + find.size();
  }
  result.append(rest);
  return result;
}

Number cmdSplitText(const RuntimeString& text, StringArray& parts, const RuntimeString& delimiters) {
  // Either argument may be an element of parts, which the dimensioning below frees: work on
  // copies taken before the array changes.
  const RuntimeString source(text);
  bool isDelimiter[256] = {};
  for (const char* d = delimiters.cStr(); *d != '\0'; ++d) isDelimiter[static_cast<unsigned char>(*d)] = true;
  parts.dimension(0);

  auto forEachPart = [&](auto&& visit) {
    const char* bytes = source.cStr();
    int32_t n = 0;
    while (bytes[n] != '\0') {
      while (bytes[n] != '\0' && isDelimiter[static_cast<unsigned char>(bytes[n])]) ++n;
      const int32_t begin = n;
      while (bytes[n] != '\0' && !isDelimiter[static_cast<unsigned char>(bytes[n])]) ++n;
      if (n > begin) visit(bytes + begin, n - begin);
    }
  };

  int32_t count = 0;
  forEachPart([&](const char*, int32_t) { ++count; });
  if (count == 0) return 0;
  parts.dimension(count);
  int32_t index = 0;
  forEachPart([&](const char* begin, int32_t size) { parts.at(index++).append(begin, static_cast<uint32_t>(size)); });
  return count;
}

RuntimeString cmdFormatNumber(Number width, Number decimals, Number value) {
  const int32_t fieldWidth = std::clamp(toInt32(width), -kLargestFieldWidth, kLargestFieldWidth);
  const int32_t places = std::clamp(toInt32(decimals), 0, kLargestDecimals);
  char format[32];
  std::snprintf(format, sizeof format, "%%%d.%df", fieldWidth, places);
  char printed[4096];
  // The decimal point is '.' whatever locale the process has chosen.
  static const locale_t posix = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  const locale_t previous = uselocale(posix);
  std::snprintf(printed, sizeof printed, format, value);
  uselocale(previous);
  printed[kFormatResultLimit] = '\0';
  return RuntimeString(printed);
}

RuntimeString cmdNumberToText(Number value) { return formatNumber(value); }

Number cmdTextToNumber(const RuntimeString& text) { return parseNumber(text); }
