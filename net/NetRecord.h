// NetRecord and PlayerRecord: the records of the message service, their wire form and the checks
// a received datagram must pass.
//
// Wire form of a record: exactly kNetRecordSize (2068) bytes, integers little-endian:
//   0 magic "ZRKN" | 4 length (int32) | 8 to (int32) | 12 from (int32) | 16 payload (2048 bytes)
//   | 2064 kind (uint8) | 2065 three reserved bytes
// Records always travel whole, so the kind (which lies after the payload) arrives with them.
// A received datagram is accepted only when it is exactly that size, starts with the magic and its
// length lies in 0 ... 2048; everything else in it is taken as it comes and checked where it is used
// (ids against the player lists, positions against the connection table).
//
// A PlayerRecord rides in a join's payload (kPlayerRecordSize bytes): socket (int32), id (int32),
// hidden (uint8), name (131 bytes, zero-terminated, at most 130 characters), join tag (uint32 at
// byte 140), 8 reserved bytes. A received name without a terminator is cut at the end of its field.
// The join tag is the joining program's number for that request (0: none); the server's acceptance
// carries it back as its payload word (length 4), so that an acceptance that comes late goes to
// the request it answers. An acceptance without one (length 0) answers the oldest waiting request.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int32_t kNetRecordSize = 2068;
inline constexpr int32_t kNetHeaderSize = 16;
inline constexpr int32_t kNetPayloadSize = 2048;
inline constexpr int32_t kPlayerRecordSize = 152;
inline constexpr int32_t kPlayerNameField = 131;
inline constexpr int32_t kPlayerNameMax = kPlayerNameField - 1;
inline constexpr int32_t kPlayerJoinTagOffset = 140;

// Record kinds.
enum NetKind : uint8_t {
  kKindJoin = 1,
  kKindJoinAccepted = 2,
  kKindText = 3,
  kKindLeave = 4,
  kKindCount = 101,
  kKindPlayerId = 102,
  kKindPlayerName = 103,
  kKindPing = 104,
  kKindReplyTemplate = 255,
};

// Player ids: the server is 0, -1 addresses everyone; the server hands out ids from 101 upwards.
inline constexpr int32_t kServerId = 0;
inline constexpr int32_t kEveryone = -1;
inline constexpr int32_t kFirstServerId = 101;
// The id word of a local player before it has an id.
inline constexpr int32_t kIdNew = -1;
inline constexpr int32_t kIdRemove = -2;
inline constexpr int32_t kIdJoinSent = -3;

struct NetRecord {
  char magic[4] = {'Z', 'R', 'K', 'N'};
  int32_t length = 0;
  int32_t to = 0;
  int32_t from = 0;
  uint8_t payload[kNetPayloadSize] = {};
  uint8_t kind = 0;
  uint8_t reserved[3] = {};
};
static_assert(sizeof(NetRecord) == kNetRecordSize, "a record is held exactly as it travels");

struct PlayerRecord {
  int32_t socket = -1;
  int32_t id = kIdNew;
  bool hidden = false;
  std::string name;      // at most kPlayerNameMax bytes
  uint32_t joinTag = 0;  // the request this player's join was (0: none)
};

// A record of the given kind, addresses and no payload.
NetRecord makeRecord(uint8_t kind, int32_t to, int32_t from);

// Writes the record's wire form into out (kNetRecordSize bytes).
void encodeRecord(const NetRecord& record, uint8_t* out);
// Checks a received datagram and decodes it; false (out unspecified) when it is not a record.
bool decodeRecord(const uint8_t* data, int32_t size, NetRecord& out);

// The first payload word, and setting it as the whole payload (length 4).
int32_t payloadWord(const NetRecord& record);
void setPayloadWord(NetRecord& record, int32_t value);
// The payload as text: its first length bytes, up to a zero byte.
std::string_view payloadText(const NetRecord& record);
// Sets the payload to text, cut to the payload size; returns the bytes kept.
int32_t setPayloadText(NetRecord& record, std::string_view text);

// A join's payload, and reading it back (the name cut at its field).
void setPayloadPlayer(NetRecord& record, const PlayerRecord& player);
PlayerRecord payloadPlayer(const NetRecord& record);
