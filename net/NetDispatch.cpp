// Record handling of a worker pass: text delivery, the server's dispatch, answers from the server.
#include "net/NetDispatch.h"

#include <algorithm>
#include <cstring>

namespace {

// Local players still waiting for an id have negative id words (new, join sent, remove), so the id
// > 0 test leaves them out. Hidden players, such as the connection player made by join, are left
// out too.
bool isVisibleWithId(const PlayerNode& node) { return !node.player.hidden && node.player.id > 0; }

// A full inbox drops the new text rather than an old one. The false result lets routeServerText
// report it.
bool deliver(PlayerNode& node, const NetRecord& text) {
  if (node.inbox.size() >= kInboxLimit) return false;
  node.inbox.push_back(text);
  return true;
}

// This is a linear search that returns the first match. Ids stay unique because admitJoin hands
// out each nextServerId value only once.
PlayerNode* serverPlayerWithId(NetLists& lists, int32_t id) {
  for (PlayerNode& node : lists.serverPlayers) {
    if (node.player.id == id) return &node;
  }
  return nullptr;
}

// A text to everyone also goes back to the sender's own connection. The server's own players (no
// socket) are skipped here, because deliverTexts already copied the text to them. A text to an
// unknown id, or to a socketless player, is dropped without notice.
void relayText(NetLists& lists, const NetRecord& text, std::vector<OutgoingRecord>& out) {
  if (text.to == kEveryone) {
    // One copy per connection, however many of its players there are.
    std::vector<NLsocket> sent;
    for (const PlayerNode& node : lists.serverPlayers) {
      NLsocket socket = node.player.socket;
      if (socket == NL_INVALID || std::find(sent.begin(), sent.end(), socket) != sent.end()) continue;
      sent.push_back(socket);
      out.push_back({socket, text});
    }
    return;
  }
  PlayerNode* target = serverPlayerWithId(lists, text.to);
  if (target != nullptr && target->player.socket != NL_INVALID) out.push_back({target->player.socket, text});
}

// A join is refused without an answer when the server is full or the id counter is exhausted.
// join.from is the position in this pass's poll table that workerPass wrote in; a position outside
// the table gives NL_INVALID, the socket of the server's own players.
void admitJoin(NetLists& lists, const NetRecord& join, std::span<const NLsocket> connections,
               std::vector<OutgoingRecord>& out, std::list<NetRecord>& local) {
  if (lists.serverPlayers.size() >= kServerPlayerLimit || lists.nextServerId == INT32_MAX) return;
  // Only hidden, name and joinTag are taken from the peer's record; its socket and id words are
  // replaced.
  PlayerRecord asked = payloadPlayer(join);
  PlayerNode node;
  bool fromConnection = join.from >= 0 && static_cast<size_t>(join.from) < connections.size();
  node.player.socket = fromConnection ? connections[static_cast<size_t>(join.from)] : NL_INVALID;
  auto onSocket = std::count_if(lists.serverPlayers.begin(), lists.serverPlayers.end(),
                                [&](const PlayerNode& other) { return other.player.socket == node.player.socket; });
  // The cap counts every player already on the same socket, so the server's own players share one
  // quota.
  if (static_cast<size_t>(onSocket) >= kPlayersPerConnection) return;
  node.player.id = lists.nextServerId++;
  node.player.hidden = asked.hidden;
  node.player.name = std::move(asked.name);
  NetRecord accepted = makeRecord(kKindJoinAccepted, node.player.id, kServerId);
  // The tag is echoed back only when the join carried one; the acceptance then has length 4, and
  // otherwise length 0.
  if (asked.joinTag != 0) setPayloadWord(accepted, static_cast<int32_t>(asked.joinTag));
  if (node.player.socket != NL_INVALID) {
    out.push_back({node.player.socket, accepted});
  } else if (join.from == kNoConnection) {
    local.push_back(accepted);
  }
  lists.serverPlayers.push_back(std::move(node));
}

// The answer to a query, or false when the kind is not a query.
bool answerQuery(NetLists& lists, const NetRecord& query, NetRecord& reply) {
  // The reply keeps the query's kind and is addressed to the asker; request matches replies by
  // kind alone.
  reply = makeRecord(query.kind, query.from, kServerId);
  switch (query.kind) {
    // The count includes visible players on all connections, including the server's own.
    case kKindCount: {
      auto visible = std::count_if(lists.serverPlayers.begin(), lists.serverPlayers.end(),
                                   [](const PlayerNode& node) { return !node.player.hidden; });
      setPayloadWord(reply, static_cast<int32_t>(visible));
      return true;
    }
    // This finds the index-th visible player, with 0 meaning none, which is also the answer for a
    // negative index. For example, with players 101 (hidden), 102 and 103 and index 1: 101 is
    // skipped, 102 lowers index to 0, and 103 matches.
    case kKindPlayerId: {
      int32_t index = payloadWord(query);
      int32_t id = 0;
      for (const PlayerNode& node : lists.serverPlayers) {
        if (index < 0) break;
        if (node.player.hidden) continue;
        if (index-- == 0) id = node.player.id;
      }
      setPayloadWord(reply, id);
      return true;
    }
    // An unknown id gets an empty name.
    case kKindPlayerName: {
      PlayerNode* named = serverPlayerWithId(lists, payloadWord(query));
      setPayloadText(reply, named ? named->player.name : std::string());
      return true;
    }
    case kKindPing:
      setPayloadWord(reply, 1);
      return true;
    default:
      return false;
  }
}

// The acceptance's join tag, or 0 when it carries none.
uint32_t joinTagOf(const NetRecord& accepted) {
  // Only a payload of at least 4 bytes holds a tag.
  return accepted.length >= 4 ? static_cast<uint32_t>(payloadWord(accepted)) : 0;
}

void takeAcceptance(NetLists& lists, const NetRecord& accepted) {
  // An acceptance for id 0 or a negative id is ignored.
  if (accepted.to <= 0) return;
  const uint32_t tag = joinTagOf(accepted);
  // With tag 0, any waiting player matches, and the first one in list order takes the id.
  auto waiting = std::find_if(lists.localPlayers.begin(), lists.localPlayers.end(), [&](const PlayerNode& node) {
    return node.player.id == kIdJoinSent && (tag == 0 || node.player.joinTag == tag);
  });
  if (waiting != lists.localPlayers.end()) {
    waiting->player.id = accepted.to;
    return;
  }
  auto abandoned = std::find(lists.abandonedJoins.begin(), lists.abandonedJoins.end(), tag);
  // An untagged acceptance that no player waits for is simply dropped. A tagged one is honoured
  // only if its join was abandoned, and each abandoned tag is used once.
  if (tag == 0 || abandoned == lists.abandonedJoins.end()) return;
  // Its player gave up waiting: the id is not handed to another request, and the server's player
  // for it leaves again.
  lists.abandonedJoins.erase(abandoned);
  lists.lateLeaves.push_back(accepted.to);
}

}  // namespace

// Tag 0 is skipped when the counter wraps: after UINT32_MAX the counter reads 0, and the next call
// resets it to 1.
uint32_t takeJoinTag(NetLists& lists) {
  if (lists.nextJoinTag == 0) lists.nextJoinTag = 1;
  return lists.nextJoinTag++;
}

void abandonJoin(NetLists& lists, uint32_t joinTag) {
  // Tag 0 is not remembered, because takeAcceptance treats an untagged acceptance as answering any
  // waiting player.
  if (joinTag == 0) return;
  // The deque stays at kAbandonedJoinLimit entries by forgetting the oldest tag.
  if (lists.abandonedJoins.size() >= kAbandonedJoinLimit) lists.abandonedJoins.pop_front();
  lists.abandonedJoins.push_back(joinTag);
}

// A text to everyone reaches the visible local players now, and each distinct connection socket is
// listed once. A text to one id goes to its player's socket, or, for a socketless player, into the
// matching local player's inbox. An id of 0 or below other than everyone, or an unknown id, marks
// the text incomplete.
std::vector<NLsocket> routeServerText(NetLists& lists, const NetRecord& text, bool& complete) {
  complete = true;
  std::vector<NLsocket> sockets;
  if (text.to == kEveryone) {
    for (PlayerNode& node : lists.localPlayers) {
      if (isVisibleWithId(node) && !deliver(node, text)) complete = false;
    }
    for (const PlayerNode& node : lists.serverPlayers) {
      NLsocket socket = node.player.socket;
      if (socket != NL_INVALID && std::find(sockets.begin(), sockets.end(), socket) == sockets.end()) {
        sockets.push_back(socket);
      }
    }
    return sockets;
  }
  PlayerNode* target = text.to > 0 ? serverPlayerWithId(lists, text.to) : nullptr;
  if (target == nullptr) {
    complete = false;
  } else if (target->player.socket != NL_INVALID) {
    sockets.push_back(target->player.socket);
  } else {
    auto local = std::find_if(lists.localPlayers.begin(), lists.localPlayers.end(),
                              [&](const PlayerNode& node) { return node.player.id == text.to; });
    complete = local != lists.localPlayers.end() && deliver(*local, text);
  }
  return sockets;
}

bool connectionMayAct(const NetLists& lists, NLsocket origin, const NetRecord& record) {
  if (record.kind == kKindJoin) return true;
  // The server's own program may also speak as the server itself, with id 0.
  if (origin == kServerProgram && record.from == kServerId) return true;
  // Any other record passes only when its from is a server player whose socket is this origin.
  return std::any_of(lists.serverPlayers.begin(), lists.serverPlayers.end(), [&](const PlayerNode& node) {
    return node.player.id == record.from && node.player.socket == origin;
  });
}

// Texts addressed to a local player are erased once handled, even if the inbox was full, so that
// dispatch does not relay them again. Texts to everyone, and texts to ids not found locally, stay
// in incoming for the relay.
void deliverTexts(NetLists& lists) {
  for (auto record = lists.incoming.begin(); record != lists.incoming.end();) {
    if (record->kind != kKindText) {
      ++record;
      continue;
    }
    if (record->to == kEveryone) {
      for (PlayerNode& node : lists.localPlayers) {
        if (isVisibleWithId(node)) deliver(node, *record);
      }
      ++record;
      continue;
    }
    auto target = std::find_if(lists.localPlayers.begin(), lists.localPlayers.end(),
                               [&](const PlayerNode& node) { return node.player.id == record->to; });
    if (record->to <= 0 || target == lists.localPlayers.end()) {
      ++record;
      continue;
    }
    deliver(*target, *record);
    record = lists.incoming.erase(record);
  }
}

std::vector<OutgoingRecord> dispatchServerRecords(NetLists& lists, std::span<const NLsocket> connections) {
  std::vector<OutgoingRecord> out;
  std::list<NetRecord> local;
  for (const NetRecord& record : lists.incoming) {
    if (record.kind == kKindText) {
      relayText(lists, record, out);
      continue;
    }
    // Apart from texts, only records addressed to the server are handled; anything else is dropped
    // when incoming is replaced.
    if (record.to != kServerId) continue;
    switch (record.kind) {
      case kKindJoin:
        admitJoin(lists, record, connections, out, local);
        continue;
      case kKindLeave:
        // A leave removes the player named by from; connectionMayAct has already tied that from to
        // the leave's connection.
        lists.serverPlayers.remove_if([&](const PlayerNode& node) { return node.player.id == record.from; });
        continue;
      default:
        break;
    }
    NetRecord reply;
    if (!answerQuery(lists, record, reply)) continue;
    // A reply is sent only to a known server player. One without a socket belongs to the server's
    // own program, so its reply goes onto local.
    PlayerNode* asker = serverPlayerWithId(lists, record.from);
    if (asker == nullptr) continue;
    if (asker->player.socket != NL_INVALID) {
      out.push_back({asker->player.socket, reply});
    } else {
      local.push_back(reply);
    }
  }
  // Only the answers for the server's own players survive into incoming.
  lists.incoming = std::move(local);
  return out;
}

void takeServerAnswers(NetLists& lists) {
  for (NetRecord& record : lists.incoming) {
    if (record.from != kServerId) continue;
    if (record.kind == kKindJoinAccepted) {
      takeAcceptance(lists, record);
    } else if (record.kind >= 100 && lists.replies.size() < kReplyLimit) {
      lists.replies.push_back(record);
    }
  }
  lists.incoming.clear();
}

void removeServerPlayersOnSocket(NetLists& lists, NLsocket socket) {
  // The players of the lost connection are removed; their pending records were already judged by
  // the caller.
  lists.serverPlayers.remove_if([&](const PlayerNode& node) { return node.player.socket == socket; });
}
