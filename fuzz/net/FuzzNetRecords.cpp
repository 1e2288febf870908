// The record receiver and a worker pass's dispatch, fed datagrams from the fuzzer: each accepted
// record is judged against the connection it came on, and what is let in goes through delivery,
// the server's dispatch and the answers, as on a server with its own players, remote players and a
// connection table.
//
// Input: a sequence of chunks. A chunk starts with a control byte and a 16-bit little-endian size.
// Control bit 0 clear: the chunk is a raw datagram for the receiver. Set: the chunk's bytes are laid
// over a well-formed record (magic kept) so that the dispatch sees many kinds and fields. Bits 4
// and 5 pick the connection it came on (the server's own program, or one of three sockets).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "net/NetDispatch.h"
#include "net/NetRecord.h"
#include "runtime/ByteReader.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  NetLists lists;
  const NLsocket table[] = {40, 50, 60};
  for (int id : {101, 102}) {
    PlayerNode node;
    node.player.id = id;
    node.player.name = "local";
    lists.localPlayers.push_back(node);
    lists.serverPlayers.push_back(node);
  }
  PlayerNode waiting;
  waiting.player.id = kIdJoinSent;
  lists.localPlayers.push_back(waiting);
  PlayerNode remote;
  remote.player.id = 103;
  remote.player.socket = 50;
  lists.serverPlayers.push_back(remote);
  lists.nextServerId = 104;

  std::vector<uint8_t> datagram;
  size_t at = 0;
  while (at + 3 <= size) {
    uint8_t control = data[at];
    size_t chunk = ByteReader::littleAt(data + at + 1, 2);
    at += 3;
    chunk = std::min(chunk, size - at);
    if (control & 1) {
      NetRecord base = makeRecord(kKindText, 0, 0);
      datagram.assign(kNetRecordSize, 0);
      encodeRecord(base, datagram.data());
      size_t offset = 4 + (control >> 1) % 8;  // lay the bytes over the fields or the kind
      if (control & 0x80) offset = kNetRecordSize - 4;
      for (size_t i = 0; i < chunk && offset + i < datagram.size(); ++i) datagram[offset + i] = data[at + i];
    } else {
      datagram.assign(data + at, data + at + chunk);
    }
    at += chunk;

    NetRecord record;
    if (!decodeRecord(datagram.data(), static_cast<int32_t>(datagram.size()), record)) continue;
    check(datagram.size() == static_cast<size_t>(kNetRecordSize));
    check(record.length >= 0 && record.length <= kNetPayloadSize);
    check(payloadText(record).size() <= static_cast<size_t>(record.length));
    bool ownJoin = false;
    if (record.kind == kKindJoin) {
      check(payloadPlayer(record).name.size() <= static_cast<size_t>(kPlayerNameMax));
      ownJoin = (control & 2) != 0;
      if (ownJoin) record.from = kNoConnection;  // as the server's own join, which skips the judging
    }
    const NLsocket origins[] = {kServerProgram, 50, 60, 40};
    if (!ownJoin && !connectionMayAct(lists, origins[(control >> 4) & 3], record)) {
      check(record.kind != kKindJoin);
      continue;
    }
    lists.incoming.push_back(record);

    deliverTexts(lists);
    std::vector<OutgoingRecord> out = dispatchServerRecords(lists, table);
    for (const OutgoingRecord& o : out) {
      bool known = o.socket == 40 || o.socket == 50 || o.socket == 60;
      check(known);
    }
    takeServerAnswers(lists);
    check(lists.incoming.empty());
    check(lists.serverPlayers.size() <= kServerPlayerLimit);
    for (NLsocket socket : {NL_INVALID, 40, 50, 60}) {
      auto on = std::count_if(lists.serverPlayers.begin(), lists.serverPlayers.end(),
                              [&](const PlayerNode& node) { return node.player.socket == socket; });
      check(static_cast<size_t>(on) <= kPlayersPerConnection);
    }
    check(lists.replies.size() <= kReplyLimit);
    for (const PlayerNode& node : lists.localPlayers) check(node.inbox.size() <= kInboxLimit);
  }
  return 0;
}
