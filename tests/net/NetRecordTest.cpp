// Record wire form: what the receiver accepts and rejects, and what survives the trip.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "net/NetRecord.h"

namespace {

// Encodes into a buffer of exactly kNetRecordSize bytes, so the tests can overwrite header bytes
// and decode the result.
std::vector<uint8_t> wireOf(const NetRecord& record) {
  std::vector<uint8_t> wire(kNetRecordSize);
  encodeRecord(record, wire.data());
  return wire;
}

// Writes the length field at offset 4, right after the 4-byte magic. It goes around encodeRecord
// so that lengths out of range can be placed.
void putLength(std::vector<uint8_t>& wire, int32_t length) { std::memcpy(wire.data() + 4, &length, 4); }

}  // namespace

TEST(NetRecord, KindAndFieldsSurviveTheTrip) {
  NetRecord sent = makeRecord(kKindPlayerName, 102, 0);
  setPayloadText(sent, "bob");
  sent.to = -7;
  NetRecord received;
  std::vector<uint8_t> wire = wireOf(sent);
  ASSERT_TRUE(decodeRecord(wire.data(), kNetRecordSize, received));
  EXPECT_EQ(received.kind, kKindPlayerName);
  EXPECT_EQ(received.to, -7);
  EXPECT_EQ(received.from, 0);
  EXPECT_EQ(payloadText(received), "bob");
  // Little-endian on the wire whatever the machine.
  EXPECT_EQ(wire[8], 0xF9);
  // -7 is 0xFFFFFFF9, so the low byte 0xF9 comes first at offset 8 and the high byte 0xFF lands at
  // offset 11. The `to` field therefore spans bytes 8 to 11.
  EXPECT_EQ(wire[11], 0xFF);
  EXPECT_EQ(wire[2064], kKindPlayerName);
}

// One row per receiver case: size is the byte count handed to decodeRecord, length and magic
// overwrite the header, and accepted is the expected answer.
struct Malformed {
  const char* name;
  int32_t size;
  int32_t length;
  const char* magic;
  bool accepted;
};

class NetRecordReceiver : public ::testing::TestWithParam<Malformed> {};

TEST_P(NetRecordReceiver, AcceptsOnlyWholeRecordsWithMagicAndLengthInRange) {
  const Malformed& c = GetParam();
  std::vector<uint8_t> wire = wireOf(makeRecord(kKindText, 101, 102));
  // Eight extra zero bytes let the longByOne size be read without running past the buffer. The
  // decoder must still reject any size other than kNetRecordSize.
  wire.resize(kNetRecordSize + 8, 0);
  // Only the 4 magic characters are copied, not the terminating zero of the string literal.
  std::memcpy(wire.data(), c.magic, 4);
  putLength(wire, c.length);
  NetRecord record;
  EXPECT_EQ(decodeRecord(wire.data(), c.size, record), c.accepted);
}

// Lengths 0 and kNetPayloadSize are both accepted, so the valid range is 0 to kNetPayloadSize
// inclusive. The magic comparison is case-sensitive, and the name field becomes the test's name.
INSTANTIATE_TEST_SUITE_P(Table, NetRecordReceiver,
                         ::testing::Values(Malformed{"whole", kNetRecordSize, 5, "ZRKN", true},
                                           Malformed{"emptyPayload", kNetRecordSize, 0, "ZRKN", true},
                                           Malformed{"fullPayload", kNetRecordSize, kNetPayloadSize, "ZRKN", true},
                                           Malformed{"headerOnly", 20, 0, "ZRKN", false},
                                           Malformed{"shortByOne", kNetRecordSize - 1, 0, "ZRKN", false},
                                           Malformed{"longByOne", kNetRecordSize + 1, 0, "ZRKN", false},
                                           Malformed{"empty", 0, 0, "ZRKN", false},
                                           Malformed{"wrongMagic", kNetRecordSize, 0, "ZRKM", false},
                                           Malformed{"lowerMagic", kNetRecordSize, 0, "zrkn", false},
                                           Malformed{"negativeLength", kNetRecordSize, -1, "ZRKN", false},
                                           Malformed{"lengthPastPayload", kNetRecordSize, kNetPayloadSize + 1, "ZRKN",
                                                     false},
                                           Malformed{"hugeLength", kNetRecordSize, INT32_MAX, "ZRKN", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NetRecord, TextOfFullPayloadKeepsTheKind) {
  NetRecord record = makeRecord(kKindText, -1, 101);
  std::string text(kNetPayloadSize + 100, 'x');
  // The text is 100 bytes too long; the return value counts only the bytes stored. The kind check
  // below shows the excess does not spill past the payload.
  EXPECT_EQ(setPayloadText(record, text), kNetPayloadSize);
  EXPECT_EQ(record.kind, kKindText);
  EXPECT_EQ(payloadText(record).size(), static_cast<size_t>(kNetPayloadSize));
}

TEST(NetRecord, TextEndsAtLengthOrAtZero) {
  NetRecord record;
  // With length 3 the text stops at the length, giving "hel". With length 11 it stops at the zero
  // byte after "hello". Whichever end comes first wins.
  std::memcpy(record.payload, "hello\0world", 11);
  record.length = 3;
  EXPECT_EQ(payloadText(record), "hel");
  record.length = 11;
  EXPECT_EQ(payloadText(record), "hello");
}

TEST(NetRecord, PlayerNameWithoutTerminatorIsCutAtItsField) {
  NetRecord join = makeRecord(kKindJoin, 0, 0);
  PlayerRecord player;
  player.name = "alice";
  player.hidden = true;
  setPayloadPlayer(join, player);
  // The player field left unset comes back as kIdNew.
  EXPECT_EQ(join.length, kPlayerRecordSize);
  PlayerRecord back = payloadPlayer(join);
  EXPECT_EQ(back.name, "alice");
  EXPECT_TRUE(back.hidden);
  EXPECT_EQ(back.id, kIdNew);

  std::memset(join.payload, 'n', kNetPayloadSize);  // no terminator anywhere
  // With no zero byte in the payload, reading stops at kPlayerNameMax characters.
  EXPECT_EQ(payloadPlayer(join).name, std::string(kPlayerNameMax, 'n'));

  player.name = std::string(500, 'q');  // a long local name is cut too
  setPayloadPlayer(join, player);
  EXPECT_EQ(payloadPlayer(join).name, std::string(kPlayerNameMax, 'q'));
}
