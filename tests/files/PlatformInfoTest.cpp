// Platform information keywords and the identification read over a model EEPROM.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "commands/files/PlatformCommands.h"
#include "files/DeviceIdentification.h"
#include "files/PlatformInfo.h"
#include "support/CaseName.h"

namespace {

struct KeywordCase {
  const char* keyword;
  const char* answer;
};

class PlatformKeyword : public testing::TestWithParam<KeywordCase> {};

TEST_P(PlatformKeyword, Answers) { EXPECT_STREQ(cmdPlatformInfo(GetParam().keyword).cStr(), GetParam().answer); }

// In these cases, the empty keyword answers "LINUX" and "DEVICE" is matched in any letter case. A
// keyword with a leading or trailing blank, or any other word, answers "NO_DATA".
INSTANTIATE_TEST_SUITE_P(Cases, PlatformKeyword,
                         testing::Values(KeywordCase{"", "LINUX"}, KeywordCase{"DEVICE", "GP2X"},
                                         KeywordCase{"device", "GP2X"}, KeywordCase{"Device", "GP2X"},
                                         KeywordCase{" ID", "NO_DATA"}, KeywordCase{"LINUX", "NO_DATA"},
                                         KeywordCase{"DEVICE ", "NO_DATA"}, KeywordCase{"d\xC3\xA9vice", "NO_DATA"}),
                         [](const testing::TestParamInfo<KeywordCase>& info) {
                           return testsupport::caseNameFrom(info.param.keyword);
                         });

// With tm_isdst set to -1, mktime decides daylight saving itself, so formatting the result gives
// back the same local fields. The expected string shows no zero padding, as in 2026-1-5 7:3:9.
TEST(PlatformInfo, TimeHasNoLeadingZeros) {
  std::tm parts{};
  parts.tm_year = 2026 - 1900;
  parts.tm_mon = 0;
  parts.tm_mday = 5;
  parts.tm_hour = 7;
  parts.tm_min = 3;
  parts.tm_sec = 9;
  parts.tm_isdst = -1;
  EXPECT_EQ(formatLocalTime(std::mktime(&parts)), "2026-1-5 7:3:9");
  EXPECT_TRUE(
      std::regex_match(cmdPlatformInfo("time").cStr(), std::regex(R"(\d{4}-\d{1,2}-\d{1,2} \d{1,2}:\d{1,2}:\d{1,2})")));
}

// An EEPROM on a bus: a 2-byte write sets its offset, each 1-byte read returns the next byte.
class EepromModel : public I2cBus {
 public:
  bool transfer(uint16_t address, bool read, uint8_t* bytes, uint16_t length) override {
    log.push_back((read ? "R" : "W") + std::to_string(address) + ":" + std::to_string(length));
    // Each call is logged before it is checked, so failing calls appear in the log too; the
    // address 0x50 is logged as 80. transfersLeft is decremented before the test, so a value of N
    // lets exactly N calls succeed.
    if (address != 0x50 || --transfersLeft < 0) return false;
    if (!read) {
      if (length != 2) return false;
      // The offset is big-endian: the bytes {0, 32} give offset 32.
      offset = bytes[0] << 8 | bytes[1];
      return true;
    }
    // Reading past the end of memory yields 0xFF and leaves the offset where it is.
    for (uint16_t i = 0; i < length; ++i) bytes[i] = offset < static_cast<int>(memory.size()) ? memory[offset++] : 0xFF;
    return true;
  }

  // 32 filler bytes, so text appended to memory begins at offset 32.
  std::string memory = std::string(32, 'x');
  int offset = 0;
  int transfersLeft = 1000;
  std::vector<std::string> log;
};

TEST(DeviceIdentification, ReadsTwentyFourBytesFromOffset32ByteByByte) {
  EepromModel eeprom;
  eeprom.memory += "GP2X-F100-0123456789ABCDEFGH";  // longer than 24: the rest is not read
  std::string text;
  ASSERT_TRUE(readDeviceIdentification(eeprom, text));
  EXPECT_EQ(text, "GP2X-F100-0123456789ABCD");
  // One 2-byte offset write followed by 24 one-byte reads gives 25 entries.
  ASSERT_EQ(eeprom.log.size(), 25u);
  EXPECT_EQ(eeprom.log[0], "W80:2");
  for (size_t i = 1; i < eeprom.log.size(); ++i) EXPECT_EQ(eeprom.log[i], "R80:1");
}

TEST(DeviceIdentification, TextEndsAtTheFirstZeroByte) {
  EepromModel eeprom;
  // The explicit length of 9 keeps the zero byte and the junk after it in memory.
  eeprom.memory += std::string("ID42\0junk", 9);
  std::string text;
  ASSERT_TRUE(readDeviceIdentification(eeprom, text));
  EXPECT_EQ(text, "ID42");
}

TEST(DeviceIdentification, AFailedTransferIsReported) {
  // With 0, the offset write fails. With 1, the write succeeds and the first read fails. With 24,
  // the 24th read fails, because 25 transfers are needed.
  for (int allowed : {0, 1, 10, 24}) {
    SCOPED_TRACE(allowed);
    EepromModel eeprom;
    eeprom.transfersLeft = allowed;
    std::string text;
    EXPECT_FALSE(readDeviceIdentification(eeprom, text));
  }
}

}  // namespace
