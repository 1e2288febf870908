// Fuzzes the text layer with game-supplied texts and numbers (INI values, file names and lines
// all end up here): parseNumber, formatNumber and the text commands must never read or write out
// of bounds, whatever the bytes and numbers.
//
// Input: three 8-byte doubles, then up to three texts separated by '\n'.
#include <cstdint>
#include <cstring>
#include <string>

#include "commands/runtime/NumberCommands.h"
#include "commands/runtime/TextCommands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  double numbers[3] = {0, 0, 0};
  const size_t numberBytes = size < sizeof numbers ? size : sizeof numbers;
  std::memcpy(numbers, data, numberBytes);
  std::string rest(reinterpret_cast<const char*>(data) + numberBytes, size - numberBytes);

  std::string texts[3];
  size_t start = 0;
  for (std::string& text : texts) {
    const size_t end = rest.find('\n', start);
    text = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  const RuntimeString a(texts[0].c_str());
  const RuntimeString b(texts[1].c_str());
  const RuntimeString c(texts[2].c_str());

  formatNumber(parseNumber(a));
  for (double n : numbers) formatNumber(n);
  cmdMidText(a, numbers[0], numbers[1]);
  cmdLowerCase(a);
  cmdUpperCase(b);
  cmdCharCode(c);
  cmdCharFromCode(numbers[2]);
  if (a.size() < 4096) cmdReplaceText(a, b, c);
  StringArray parts;
  cmdSplitText(a, parts, b);
  cmdFormatNumber(numbers[0], numbers[1], numbers[2]);
  cmdModulo(numbers[0], numbers[1]);
  cmdBoxesOverlap(numbers[0], numbers[1], numbers[2], numbers[0], numbers[1], numbers[2], numbers[0], numbers[1]);
  (void)(a < b), (void)(a == numbers[0]), (void)compareTextWithNumber(b, numbers[1]);
  RuntimeString joined = a + numbers[2];
  joined.append(joined);
  joined.truncateAt(static_cast<int32_t>(numbers[0] > 0 && numbers[0] < 1e6 ? numbers[0] : 0));
  return 0;
}
