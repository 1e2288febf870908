// Wire form and checks of the message service's records.
#include "net/NetRecord.h"

#include <algorithm>
#include <cstring>

#include "runtime/ByteReader.h"
#include "runtime/ByteWriter.h"

namespace {

// ByteWriter writes the four bytes little-endian, as the wire form requires.
void putInt32(uint8_t* out, int32_t value) { ByteWriter(out, 4).i32(value); }

int32_t getInt32(const uint8_t* in) { return ByteReader(in, 4).i32(); }

}  // namespace

NetRecord makeRecord(uint8_t kind, int32_t to, int32_t from) {
  NetRecord record;
  record.kind = kind;
  record.to = to;
  record.from = from;
  return record;
}

// out must hold kNetRecordSize bytes. The fields are written in wire order, with reserved copied
// as it stands.
void encodeRecord(const NetRecord& record, uint8_t* out) {
  ByteWriter wire(out, kNetRecordSize);
  wire.put(record.magic, 4);
  wire.i32(record.length);
  wire.i32(record.to);
  wire.i32(record.from);
  wire.put(record.payload, kNetPayloadSize);
  wire.u8(record.kind);
  wire.put(record.reserved, 3);
}

bool decodeRecord(const uint8_t* data, int32_t size, NetRecord& out) {
  // Only an exact-size datagram passes, so a short or oversized read is rejected.
  if (data == nullptr || size != kNetRecordSize) return false;
  ByteReader wire(data, static_cast<size_t>(size));
  const uint8_t* magic = wire.take(4);
  const int32_t length = wire.i32();
  // Both checks come before anything is copied, so a rejected datagram leaves out unchanged. The
  // to, from and kind fields are not checked here.
  if (std::memcmp(magic, "ZRKN", 4) != 0) return false;
  if (length < 0 || length > kNetPayloadSize) return false;
  std::memcpy(out.magic, magic, 4);
  out.length = length;
  out.to = wire.i32();
  out.from = wire.i32();
  wire.bytes(out.payload, kNetPayloadSize);
  out.kind = wire.u8();
  wire.bytes(out.reserved, 3);
  return true;
}

// The first four payload bytes are read whatever the length says.
int32_t payloadWord(const NetRecord& record) { return getInt32(record.payload); }

void setPayloadWord(NetRecord& record, int32_t value) {
  putInt32(record.payload, value);
  record.length = 4;
}

std::string_view payloadText(const NetRecord& record) {
  // The length is clamped to 0 ... 2048 before it bounds the search. For example, length 5 with
  // payload "hi\0ab" gives "hi".
  auto length = static_cast<size_t>(std::clamp(record.length, 0, kNetPayloadSize));
  const char* text = reinterpret_cast<const char*>(record.payload);
  const void* end = std::memchr(text, 0, length);
  return {text, end ? static_cast<size_t>(static_cast<const char*>(end) - text) : length};
}

int32_t setPayloadText(NetRecord& record, std::string_view text) {
  auto length = static_cast<int32_t>(std::min<size_t>(text.size(), kNetPayloadSize));
  std::memcpy(record.payload, text.data(), static_cast<size_t>(length));
  // A text filling all 2048 bytes is stored with no terminator; payloadText then relies on length
  // alone.
  if (length < kNetPayloadSize) record.payload[length] = 0;
  record.length = length;
  return length;
}

void setPayloadPlayer(NetRecord& record, const PlayerRecord& player) {
  // Zeroing all 152 bytes pads the name field, so byte 139 (9 + 130) stays zero and terminates a
  // name of maximum length.
  std::memset(record.payload, 0, kPlayerRecordSize);
  putInt32(record.payload, player.socket);
  putInt32(record.payload + 4, player.id);
  record.payload[8] = player.hidden ? 1 : 0;
  size_t nameLength = std::min<size_t>(player.name.size(), kPlayerNameMax);
  std::memcpy(record.payload + 9, player.name.data(), nameLength);
  putInt32(record.payload + kPlayerJoinTagOffset, static_cast<int32_t>(player.joinTag));
  record.length = kPlayerRecordSize;
}

PlayerRecord payloadPlayer(const NetRecord& record) {
  PlayerRecord player;
  player.socket = getInt32(record.payload);
  player.id = getInt32(record.payload + 4);
  player.hidden = record.payload[8] != 0;
  const char* name = reinterpret_cast<const char*>(record.payload + 9);
  // A name with no zero in its 131-byte field is cut to 130 bytes. The socket and id words are
  // returned as sent.
  const void* end = std::memchr(name, 0, kPlayerNameField);
  size_t length = end ? static_cast<size_t>(static_cast<const char*>(end) - name) : kPlayerNameMax;
  player.name.assign(name, length);
  player.joinTag = static_cast<uint32_t>(getInt32(record.payload + kPlayerJoinTagOffset));
  return player;
}
