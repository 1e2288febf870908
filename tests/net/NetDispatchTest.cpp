// One worker pass's record handling, on lists alone: delivery, the server's dispatch and the
// answers from the server.
#include <gtest/gtest.h>

#include <algorithm>

#include "net/NetDispatch.h"

namespace {

// Builds one list node for the tests. The default socket NL_INVALID marks a player of this program
// rather than one reached through a remote connection; 101 and the own-program joins below rely on
// that.
PlayerNode player(int32_t id, const char* name, bool hidden = false, NLsocket socket = NL_INVALID) {
  PlayerNode node;
  node.player.id = id;
  node.player.name = name;
  node.player.hidden = hidden;
  node.player.socket = socket;
  return node;
}

// makeRecord takes the addressee before the sender, so the arguments are passed to it in the
// opposite order from this helper's parameters.
NetRecord text(int32_t from, int32_t to, const char* body) {
  NetRecord record = makeRecord(kKindText, to, from);
  setPayloadText(record, body);
  return record;
}

// A join is addressed to the server, and its sender slot carries a position in the connection
// table (or kNoConnection), not a player id. With the fixture's table {60, 50}, position 1 means
// socket 50.
NetRecord join(int32_t position, const char* name, bool hidden = false) {
  NetRecord record = makeRecord(kKindJoin, kServerId, position);
  PlayerRecord asked;
  asked.name = name;
  asked.hidden = hidden;
  setPayloadPlayer(record, asked);
  return record;
}

// The word is the query's argument: an index into the visible players for kKindPlayerId, and a
// player id for kKindPlayerName.
NetRecord query(uint8_t kind, int32_t from, int32_t word) {
  NetRecord record = makeRecord(kind, kServerId, from);
  setPayloadWord(record, word);
  return record;
}

// A server with two remote connections (sockets 50 and 60) and one player of its own.
class ServerPass : public ::testing::Test {
 protected:
  // Ids 101 to 105 are taken, so nextServerId 106 is the id the next accepted join receives.
  // Player 105 is hidden and has an empty name, so the count and index queries skip it. Sockets 50
  // and 60 each start with two players.
  void SetUp() override {
    lists.serverPlayers.push_back(player(101, "host-anna"));
    lists.serverPlayers.push_back(player(102, "bert", false, 50));
    lists.serverPlayers.push_back(player(103, "carl", false, 50));
    lists.serverPlayers.push_back(player(104, "dora", false, 60));
    lists.serverPlayers.push_back(player(105, "", true, 60));
    lists.localPlayers.push_back(player(101, "host-anna"));
    lists.nextServerId = 106;
  }

  // Runs the three steps in the order a worker pass does. Only the records for remote connections
  // are returned; local effects stay in lists (inboxes, replies, ids).
  std::vector<OutgoingRecord> pass() {
    deliverTexts(lists);
    auto out = dispatchServerRecords(lists, connections);
    takeServerAnswers(lists);
    return out;
  }

  NetLists lists;
  // Position 0 is socket 60 and position 1 is socket 50. The broadcast test expects 50 before 60,
  // so the outgoing order does not follow this table.
  std::vector<NLsocket> connections = {60, 50};
};

}  // namespace

// The sender 104 sits on socket 60, yet 60 still gets a copy. Each connection receives one record
// however many players it has, and the server's own player gets it in its inbox.
TEST_F(ServerPass, BroadcastReachesLocalPlayersAndEachConnectionOnce) {
  lists.incoming.push_back(text(104, kEveryone, "hi all"));
  auto out = pass();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].socket, 50);
  EXPECT_EQ(out[1].socket, 60);
  ASSERT_EQ(lists.localPlayers.front().inbox.size(), 1u);
  EXPECT_EQ(payloadText(lists.localPlayers.front().inbox.front()), "hi all");
  EXPECT_TRUE(lists.incoming.empty());
}

// Of the three texts, one is delivered here, one goes out on 104's socket, and the one to the
// unknown id 999 is neither delivered nor relayed.
TEST_F(ServerPass, TextToOwnPlayerIsDeliveredAndNotRelayed) {
  lists.incoming.push_back(text(102, 101, "for anna"));
  lists.incoming.push_back(text(101, 104, "for dora"));
  lists.incoming.push_back(text(101, 999, "for nobody"));
  auto out = pass();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].socket, 60);
  EXPECT_EQ(payloadText(out[0].record), "for dora");
  ASSERT_EQ(lists.localPlayers.front().inbox.size(), 1u);
  EXPECT_EQ(lists.localPlayers.front().inbox.front().from, 102);
}

// kIdJoinSent marks a local player waiting for its id. Its own-program join produces no outgoing
// record; takeServerAnswers hands it 106 within the same pass.
TEST_F(ServerPass, OwnJoinGetsItsIdWithoutAConnection) {
  lists.localPlayers.push_back(player(kIdJoinSent, "erik"));
  lists.incoming.push_back(join(kNoConnection, "erik"));
  auto out = pass();
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(lists.localPlayers.back().player.id, 106);
  EXPECT_EQ(lists.serverPlayers.back().player.socket, NL_INVALID);
  EXPECT_EQ(lists.serverPlayers.back().player.name, "erik");
}

// The acceptance carries the new id as its addressee and kServerId as its sender, and goes out on
// the join's connection.
TEST_F(ServerPass, RemoteJoinIsAcceptedOnItsConnection) {
  lists.incoming.push_back(join(1, "fritz"));
  auto out = pass();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].socket, 50);
  EXPECT_EQ(out[0].record.kind, kKindJoinAccepted);
  EXPECT_EQ(out[0].record.to, 106);
  EXPECT_EQ(out[0].record.from, kServerId);
  EXPECT_EQ(lists.serverPlayers.back().player.socket, 50);
}

// Server player 105 has socket 60, so the last server player ending with NL_INVALID shows that
// each such join still adds a player, bound to no connection, while nothing is sent.
TEST_F(ServerPass, JoinWithPositionOutsideTheTableIsNotSentAnywhere) {
  for (int32_t position : {2, 1000, INT32_MAX, -2, INT32_MIN}) {
    SCOPED_TRACE(position);
    lists.incoming.push_back(join(position, "ghost"));
    auto out = pass();
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(lists.serverPlayers.back().player.socket, NL_INVALID);
  }
}

// Socket 50 starts with 102 and 103, so only kPlayersPerConnection - 2 acceptances go out. The
// own-program count with NL_INVALID includes 101.
TEST_F(ServerPass, PlayersPerConnectionAreCapped) {
  // Connection 50 (position 1) has two players already, the server's own program one.
  for (size_t i = 0; i < kPlayersPerConnection + 8; ++i) lists.incoming.push_back(join(1, "many"));
  for (size_t i = 0; i < kPlayersPerConnection + 8; ++i) lists.incoming.push_back(join(kNoConnection, "mine"));
  auto out = pass();
  // Counts server players bound to the given socket.
  auto on = [&](NLsocket socket) {
    return std::count_if(lists.serverPlayers.begin(), lists.serverPlayers.end(),
                         [&](const PlayerNode& node) { return node.player.socket == socket; });
  };
  EXPECT_EQ(static_cast<size_t>(on(50)), kPlayersPerConnection);
  EXPECT_EQ(out.size(), kPlayersPerConnection - 2);
  EXPECT_EQ(static_cast<size_t>(on(NL_INVALID)), kPlayersPerConnection);
  // Another connection still joins, and a leave makes room again.
  lists.incoming.push_back(join(0, "dora's friend"));
  // The leave is queued before the join within the same pass, so the freed slot is already
  // available to the join after it. That gives two acceptances: one on 60, bringing it to 3
  // players, and one on 50, bringing it back to the cap.
  lists.incoming.push_back(makeRecord(kKindLeave, kServerId, 102));
  lists.incoming.push_back(join(1, "one more"));
  out = pass();
  EXPECT_EQ(on(60), 3);
  EXPECT_EQ(static_cast<size_t>(on(50)), kPlayersPerConnection);
  EXPECT_EQ(out.size(), 2u);
}

// Count is 4 because five players exist and 105 is hidden. Indexes 0 and 3 give 101 and 104 in
// list order, and 4 or -1 answer 0. An unknown name answers empty. The ping from the server's own
// 101 lands in lists.replies instead of going out.
TEST_F(ServerPass, QueriesAreAnsweredToTheAskersConnectionOrLocally) {
  struct Case {
    uint8_t kind;
    int32_t from;
    int32_t word;
    NLsocket socket;  // NL_INVALID: answered locally
    int32_t answer;
    const char* name;
  };
  const Case cases[] = {
      {kKindCount, 102, 0, 50, 4, nullptr},         // the hidden player does not count
      {kKindPlayerId, 104, 0, 60, 101, nullptr},    // first visible player
      {kKindPlayerId, 104, 3, 60, 104, nullptr},    // last visible player
      {kKindPlayerId, 104, 4, 60, 0, nullptr},      // past the visible players
      {kKindPlayerId, 104, -1, 60, 0, nullptr},     // negative index
      {kKindPlayerName, 103, 104, 50, 0, "dora"},   // a name
      {kKindPlayerName, 103, 777, 50, 0, ""},       // no such player
      {kKindPing, 101, 0, NL_INVALID, 1, nullptr},  // the server's own player
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " word " << c.word);
    lists.incoming.push_back(query(c.kind, c.from, c.word));
    auto out = pass();
    NetRecord reply;
    if (c.socket == NL_INVALID) {
      ASSERT_TRUE(out.empty());
      ASSERT_EQ(lists.replies.size(), 1u);
      reply = lists.replies.front();
      // Clears the local reply so the next case starts with an empty list.
      lists.replies.clear();
    } else {
      ASSERT_EQ(out.size(), 1u);
      EXPECT_EQ(out[0].socket, c.socket);
      reply = out[0].record;
    }
    EXPECT_EQ(reply.kind, c.kind);
    EXPECT_EQ(reply.to, c.from);
    EXPECT_EQ(reply.from, kServerId);
    if (c.name != nullptr) {
      EXPECT_EQ(payloadText(reply), c.name);
    } else {
      EXPECT_EQ(payloadWord(reply), c.answer);
    }
  }
}

// An asker that is not among the server players gets no answer, either remote or local.
TEST_F(ServerPass, QueryFromUnknownPlayerIsNotAnswered) {
  lists.incoming.push_back(query(kKindCount, 555, 0));
  EXPECT_TRUE(pass().empty());
  EXPECT_TRUE(lists.replies.empty());
}

// After 104 leaves, dropping socket 50 removes 102 and 103. This leaves the own player 101 and 105
// on socket 60.
TEST_F(ServerPass, LeaveAndLostConnectionRemovePlayers) {
  lists.incoming.push_back(makeRecord(kKindLeave, kServerId, 104));
  pass();
  removeServerPlayersOnSocket(lists, 50);
  std::vector<int32_t> left;
  for (const PlayerNode& node : lists.serverPlayers) left.push_back(node.player.id);
  EXPECT_EQ(left, (std::vector<int32_t>{101, 105}));
}

// Records naming kServerId as their sender must not assign the waiting player an id or add a reply
// here.
TEST_F(ServerPass, PeersCannotForgeAnswersForTheServersOwnPlayers) {
  lists.localPlayers.push_back(player(kIdJoinSent, "waiting"));
  lists.incoming.push_back(makeRecord(kKindJoinAccepted, 4242, kServerId));
  NetRecord forgedReply = makeRecord(kKindCount, 101, kServerId);
  lists.incoming.push_back(forgedReply);
  pass();
  EXPECT_EQ(lists.localPlayers.back().player.id, kIdJoinSent);
  EXPECT_TRUE(lists.replies.empty());
}

// An origin of kServerProgram may act as the server or as its own player, but not as a remote
// player. A join is allowed even from socket 70, which is not in the table. An acceptance is
// refused from every connection.
TEST_F(ServerPass, AConnectionActsOnlyForItsOwnPlayers) {
  struct Case {
    const char* what;
    NLsocket origin;
    NetRecord record;
    bool allowed;
  };
  const Case cases[] = {
      {"text as its own player", 50, text(102, 104, "x"), true},
      {"text as its other player", 50, text(103, kEveryone, "x"), true},
      {"text as another connection's player", 50, text(104, 101, "x"), false},
      {"text as the server's player", 60, text(101, 104, "x"), false},
      {"text as the server", 60, text(kServerId, 104, "x"), false},
      {"text as nobody yet", 60, text(106, 104, "x"), false},
      {"server program as its player", kServerProgram, text(101, 104, "x"), true},
      {"server program as the server", kServerProgram, text(kServerId, 104, "x"), true},
      {"server program as a remote player", kServerProgram, text(104, 102, "x"), false},
      {"leave of its own player", 60, makeRecord(kKindLeave, kServerId, 105), true},
      {"leave of another connection's player", 60, makeRecord(kKindLeave, kServerId, 102), false},
      {"leave of the server's player", 50, makeRecord(kKindLeave, kServerId, 101), false},
      {"query as its own player", 60, query(kKindCount, 104, 0), true},
      {"query as another's player", 60, query(kKindPlayerName, 102, 101), false},
      {"forged acceptance", 50, makeRecord(kKindJoinAccepted, 102, kServerId), false},
      {"join from anyone", 70, join(0, "new"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(connectionMayAct(lists, c.origin, c.record), c.allowed);
  }
}

// The acceptance from the server goes to the first waiting player in list order. The one from 55
// is ignored, so the third player keeps waiting. The count answer goes to replies, and every
// incoming record is consumed.
TEST(ClientPass, AnswersFromTheServerReachTheWaitingPlayerAndReplies) {
  NetLists lists;
  lists.localPlayers.push_back(player(101, "", true));
  lists.localPlayers.push_back(player(kIdJoinSent, "first"));
  lists.localPlayers.push_back(player(kIdJoinSent, "second"));
  lists.incoming.push_back(makeRecord(kKindJoinAccepted, 107, kServerId));
  lists.incoming.push_back(query(kKindCount, kServerId, 3));
  lists.incoming.back().from = kServerId;
  lists.incoming.push_back(makeRecord(kKindJoinAccepted, 108, 55));  // not from the server
  takeServerAnswers(lists);
  auto second = std::next(lists.localPlayers.begin());
  EXPECT_EQ(second->player.id, 107);
  EXPECT_EQ(std::next(second)->player.id, kIdJoinSent);
  EXPECT_EQ(lists.replies.size(), 1u);
  EXPECT_TRUE(lists.incoming.empty());
}

// The broadcast skips the hidden player and the one still waiting for its id.
TEST(ClientPass, BroadcastSkipsHiddenAndWaitingPlayers) {
  NetLists lists;
  lists.localPlayers.push_back(player(101, "", true));
  lists.localPlayers.push_back(player(102, "a"));
  lists.localPlayers.push_back(player(kIdJoinSent, "b"));
  lists.localPlayers.push_back(player(103, "c"));
  lists.incoming.push_back(text(200, kEveryone, "x"));
  deliverTexts(lists);
  std::vector<size_t> sizes;
  for (const PlayerNode& node : lists.localPlayers) sizes.push_back(node.inbox.size());
  EXPECT_EQ(sizes, (std::vector<size_t>{0, 1, 0, 1}));
}

// Texts past kInboxLimit are dropped, here ten of them.
TEST(ClientPass, InboxIsCapped) {
  NetLists lists;
  lists.localPlayers.push_back(player(102, "a"));
  for (size_t i = 0; i < kInboxLimit + 10; ++i) lists.incoming.push_back(text(200, 102, "x"));
  deliverTexts(lists);
  EXPECT_EQ(lists.localPlayers.front().inbox.size(), kInboxLimit);
}

// A join acceptance goes to the request it answers, however late it comes: a player that stopped
// waiting neither passes its id on to a later join nor stays behind at the server.
TEST(ClientPass, ALateAcceptanceGoesToTheJoinItAnswers) {
  // abandonJoin marks the first tag as given up before any answer arrives. Only the second player
  // is in localPlayers.
  NetLists lists;
  PlayerNode gaveUp = player(kIdJoinSent, "first");
  gaveUp.player.joinTag = takeJoinTag(lists);
  abandonJoin(lists, gaveUp.player.joinTag);
  PlayerNode waiting = player(kIdJoinSent, "second");
  waiting.player.joinTag = takeJoinTag(lists);
  lists.localPlayers.push_back(waiting);

  // What the server answers to the two joins, in their order: each acceptance carries its join's tag.
  NetLists server;
  std::vector<NLsocket> connections = {50};
  // setPayloadPlayer copies each player's joinTag into its join. Position 0 is socket 50 in this
  // separate server's table.
  for (const PlayerNode* asked : {&gaveUp, &waiting}) {
    NetRecord join = makeRecord(kKindJoin, kServerId, 0);
    setPayloadPlayer(join, asked->player);
    server.incoming.push_back(join);
  }
  auto out = dispatchServerRecords(server, connections);
  ASSERT_EQ(out.size(), 2u);
  // The server's acceptances are fed back as if they had arrived from the server. The separate
  // server assigns 101, then 102.
  for (const OutgoingRecord& o : out) lists.incoming.push_back(o.record);
  takeServerAnswers(lists);
  EXPECT_EQ(lists.localPlayers.front().player.id, 102);
  EXPECT_EQ(lists.lateLeaves, (std::vector<int32_t>{101}));
  EXPECT_TRUE(lists.abandonedJoins.empty());

  // The same acceptance again, or one for a tag nobody gave, changes nothing.
  lists.incoming.push_back(out[0].record);
  lists.incoming.push_back(out[1].record);
  takeServerAnswers(lists);
  EXPECT_EQ(lists.lateLeaves.size(), 1u);
  EXPECT_EQ(lists.localPlayers.front().player.id, 102);
}

// routeServerText delivers to local inboxes itself and returns the sockets the text must go out
// on. complete reports whether every intended addressee was reached.
TEST_F(ServerPass, TheServersOwnTextIsDeliveredHereOrRoutedToItsConnections) {
  struct Case {
    const char* what;
    int32_t to;
    std::vector<NLsocket> sockets;
    size_t ownInbox;
    bool complete;
  };
  const Case cases[] = {
      {"to a player of a connection", 104, {60}, 0, true},
      {"to its own player", 101, {}, 1, true},
      {"to everyone", kEveryone, {50, 60}, 1, true},
      {"to nobody known", 999, {}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lists.localPlayers.front().inbox.clear();
    // Starts false so a true result shows the call set it.
    bool complete = false;
    EXPECT_EQ(routeServerText(lists, text(101, c.to, "x"), complete), c.sockets);
    EXPECT_EQ(complete, c.complete);
    EXPECT_EQ(lists.localPlayers.front().inbox.size(), c.ownInbox);
  }
  // A full inbox is reported, not passed over.
  for (size_t i = 0; i < kInboxLimit; ++i) lists.localPlayers.front().inbox.push_back(text(102, 101, "x"));
  bool complete = true;
  routeServerText(lists, text(kServerId, 101, "one too many"), complete);
  EXPECT_FALSE(complete);
}
