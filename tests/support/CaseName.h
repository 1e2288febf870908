// Names for the rows of a TEST_P table, so that test lists and failure reports say which case ran
// ("Cases/Wildcard.Matches/StarDotBmp") instead of an index or a dump of the parameter's bytes.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace testsupport {

// Text made into a legal case name: letters and digits stay, a few signs are spelled out so that
// "-.5" and ".5" stay apart, every other character becomes '_'. GoogleTest allows nothing else in a
// name and refuses an empty one.
inline std::string caseNameFrom(std::string_view text) {
  std::string name;
  for (char c : text) {
    switch (c) {
      case '-':
        name += "Minus";
        break;
      case '+':
        name += "Plus";
        break;
      case '.':
        name += "Dot";
        break;
      case ',':
        name += "Comma";
        break;
      case '*':
        name += "Star";
        break;
      case '?':
        name += "Query";
        break;
      default:
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
  }
  return name.empty() ? "empty" : name;
}

// A case name from several parts, streamed one after the other: caseNameOf("x", 3, "_w", -1) is
// "x3_wMinus1".
template <class... Parts>
std::string caseNameOf(const Parts&... parts) {
  std::ostringstream text;
  (text << ... << parts);
  return caseNameFrom(text.str());
}

// The name generator for tables whose rows carry a `name` field (or, for numbers and texts, the
// value itself): INSTANTIATE_TEST_SUITE_P(Cases, Suite, ValuesIn(kCases), testsupport::CaseName()).
struct CaseName {
  template <class Param>
  std::string operator()(const testing::TestParamInfo<Param>& info) const {
    const Param& param = info.param;
    if constexpr (std::is_arithmetic_v<Param>) {
      return caseNameFrom(std::to_string(param));
    } else if constexpr (std::is_convertible_v<const Param&, std::string_view>) {
      return caseNameFrom(param);
    } else {
      return caseNameFrom(param.name);
    }
  }
};

}  // namespace testsupport
