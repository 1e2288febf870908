// The lists a message service keeps and the record handling of one worker pass: delivering texts to
// local players, the server's dispatch (joins, leaves, relays, queries) and taking the server's
// answers. Pure list work: nothing here touches a socket; what must go out is returned as a list of
// (socket, record) pairs for the caller to send. The caller holds the service's lock.
//
// Records come from peers and are trusted only as far as decodeRecord checked them: a connection
// speaks only for the players it joined (connectionMayAct, before dispatch), a join's connection
// position is checked against the table of this pass, ids are looked up, and inboxes and the player
// table are capped so that a flood costs bounded memory.
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <span>
#include <vector>

#include "net/NetRecord.h"
#include "net/nl/Nl.h"

// A player on a list: its record (whose id is the id word of a local player) and, for a local
// player, the texts delivered to it, oldest first.
struct PlayerNode {
  PlayerRecord player;
  std::deque<NetRecord> inbox;
};

// A record the caller must send, and where.
struct OutgoingRecord {
  NLsocket socket;
  NetRecord record;
};

// The `from` of a join that the server builds for one of its own players: no connection.
inline constexpr int32_t kNoConnection = -1;
// The origin of records from the server's own program (its connection to itself): its players are
// those without a socket.
inline constexpr NLsocket kServerProgram = NL_INVALID;
// Caps: texts waiting per local player (newer texts are dropped), and players the server keeps.
inline constexpr size_t kInboxLimit = 4096;
inline constexpr size_t kServerPlayerLimit = 4096;
// Players one connection may have (the server's own program counts as one connection); further
// joins on it are not answered.
inline constexpr size_t kPlayersPerConnection = 32;
// Replies kept while nobody waits for them.
inline constexpr size_t kReplyLimit = 64;
// Joins whose player stopped waiting for its id, remembered so that their late acceptances can be
// taken back; the oldest are forgotten beyond this.
inline constexpr size_t kAbandonedJoinLimit = 64;

struct NetLists {
  std::list<PlayerNode> localPlayers;
  std::list<PlayerNode> serverPlayers;
  std::list<NetRecord> incoming;
  std::list<NetRecord> replies;
  int32_t nextServerId = kFirstServerId;
  // Join tags: the next one to give a join, those whose player stopped waiting, and the ids that
  // late acceptances of those gave, for which a leave is still to be sent.
  uint32_t nextJoinTag = 1;
  std::deque<uint32_t> abandonedJoins;
  std::vector<int32_t> lateLeaves;
};

// The tag for a new join of a local player (never 0).
uint32_t takeJoinTag(NetLists& lists);
// A local player whose join was sent stopped waiting for its id: a late acceptance of its join
// is to be taken back with a leave.
void abandonJoin(NetLists& lists, uint32_t joinTag);

// The server's own text (from the server or one of its players), routed at once rather than through
// its connection to itself: delivered to the server's own addressees here, and the connections it
// must still go to are returned. complete is false when an addressee is unknown or its inbox is
// full, so that the sender can be told.
std::vector<NLsocket> routeServerText(NetLists& lists, const NetRecord& text, bool& complete);

// Whether a record that arrived on a server connection (kServerProgram: the server's own program)
// may enter the dispatch. A join may always: it makes a player of that connection. Anything else
// only when its `from` is a player joined through that connection; the server's own program may
// also speak as the server (id 0). Others are dropped, so that no connection can send texts as,
// remove or ask on behalf of a player of another.
bool connectionMayAct(const NetLists& lists, NLsocket origin, const NetRecord& record);

// Moves each text in incoming to the inbox of the local player it is addressed to. A text to
// everyone is copied to every visible local player that has an id and stays in incoming for the relay.
void deliverTexts(NetLists& lists);

// The server's handling of incoming: relays texts, admits joins (a join's `from` is its position in
// connections, kNoConnection for the server's own players), removes leaving players and answers
// queries. Answers for the server's own players (which have no socket) are appended to incoming so
// that takeServerAnswers sees them; records from peers that remain are dropped. Returns what to send.
std::vector<OutgoingRecord> dispatchServerRecords(NetLists& lists, std::span<const NLsocket> connections);

// Records from the server (`from` 0): a join acceptance gives its id to the local player whose join
// it answers (by the join tag it carries; without one, the first waiting player), or, when that
// player stopped waiting, puts the id on lateLeaves; query replies go to replies. Then incoming is
// emptied.
void takeServerAnswers(NetLists& lists);

// Removes every server player on socket (its connection is gone).
void removeServerPlayersOnSocket(NetLists& lists, NLsocket socket);
