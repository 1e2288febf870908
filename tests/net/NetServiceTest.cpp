// The message service in one process: a host (and, where needed, a client service beside it) driven
// through the commands, on loopback ports of its own per test.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "commands/net/NetCommands.h"
#include "net/NetService.h"
#include "registry/Services.h"

namespace {

std::string str(const RuntimeString& s) { return s.cStr(); }

// Polls cmdNetGetMessage for up to a second (or millis).
std::string messageWithin(const char* id, int millis = 1000) {
  for (int i = 0; i < millis; ++i) {
    std::string text = str(cmdNetGetMessage(id));
    if (!text.empty()) return text;
    nlThreadSleep(1);
  }
  return {};
}

// The process-wide service, as start-up would create it, ended as the end sequence would.
class HostedService : public ::testing::Test {
 protected:
  void SetUp() override {
    service = std::make_unique<NetService>();
    netService = service.get();
  }
  void TearDown() override {
    service->shutdown();
    netService = nullptr;
  }
  std::unique_ptr<NetService> service;
};

// A UDP socket outside the service that speaks the layer's tags by hand.
class RawPeer {
 public:
  explicit RawPeer(uint16_t port) : fd(socket(AF_INET, SOCK_DGRAM, 0)) {
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
  }
  ~RawPeer() { close(fd); }
  void send(const std::string& bytes) {
    sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
  }
  // A datagram the layer hands on as data. (The layer itself sends sequenced data; a peer that only
  // ever sends plain data is still heard.)
  void sendData(const std::string& bytes) { send("D" + bytes); }
  // The next data datagram, waiting up to a second; empty when none came.
  std::string receiveData() {
    char buffer[4096];
    for (int i = 0; i < 100; ++i) {
      pollfd ready{fd, POLLIN, 0};
      if (poll(&ready, 1, 10) <= 0) continue;
      ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
      if (n > 1 && buffer[0] == 'D') return std::string(buffer + 1, static_cast<size_t>(n - 1));
      if (n > 5 && buffer[0] == 'S') return std::string(buffer + 5, static_cast<size_t>(n - 5));
    }
    return {};
  }

 private:
  int fd;
  sockaddr_in to{};
};

std::string recordBytes(uint8_t kind, int32_t length, int32_t to, int32_t from, const char* magic = "ZRKN",
                        const char* text = "") {
  NetRecord record = makeRecord(kind, to, from);
  setPayloadText(record, text);
  std::string wire(kNetRecordSize, '\0');
  encodeRecord(record, reinterpret_cast<uint8_t*>(wire.data()));
  std::memcpy(wire.data(), magic, 4);
  std::memcpy(wire.data() + 4, &length, 4);
  return wire;
}

}  // namespace

TEST_F(HostedService, HostPlayersCountNamesAndTexts) {
  ASSERT_EQ(cmdNetHost("27210"), 1.0);
  EXPECT_EQ(str(cmdNetCreatePlayer("anna")), "101");
  EXPECT_EQ(str(cmdNetCreatePlayer("bert")), "102");
  EXPECT_EQ(cmdNetPlayerCount(), 2.0);
  EXPECT_EQ(cmdNetPlayerId(0), 101.0);
  EXPECT_EQ(cmdNetPlayerId(1), 102.0);
  EXPECT_EQ(cmdNetPlayerId(2), 0.0);
  EXPECT_EQ(str(cmdNetPlayerName("102")), "bert");
  EXPECT_EQ(str(cmdNetPlayerName("999")), "");

  ASSERT_EQ(cmdNetSendMessage("101", "102", "hello bert"), 1.0);
  EXPECT_EQ(messageWithin("102"), "hello bert");
  EXPECT_EQ(str(cmdNetLastSender()), "101");
  // Nothing waiting: empty text, and the last sender stays.
  EXPECT_EQ(str(cmdNetGetMessage("102")), "");
  EXPECT_EQ(str(cmdNetLastSender()), "101");

  ASSERT_EQ(cmdNetSendMessage("102", "0", "to everyone"), 1.0);
  EXPECT_EQ(messageWithin("101"), "to everyone");
  EXPECT_EQ(str(cmdNetLastSender()), "102");
  EXPECT_EQ(messageWithin("102"), "to everyone");

  EXPECT_EQ(cmdNetRemovePlayer("101"), 1.0);
  EXPECT_EQ(cmdNetPlayerCount(), 1.0);
  EXPECT_EQ(cmdNetPlayerId(0), 102.0);
}

TEST_F(HostedService, PortTextThatIsNotAPositiveNumberServesOnTheDefaultPort) {
  for (const char* port : {"0", "abc", "-5"}) {
    SCOPED_TRACE(port);
    // Also shows that serving again on the same port works. Another test may hold the default port
    // for a moment.
    Number served = 0;
    for (int attempt = 0; attempt < 20 && served == 0; ++attempt) {
      served = cmdNetHost(port);
      if (served == 0) nlThreadSleep(100);
    }
    ASSERT_EQ(served, 1.0);
    NLaddress address;
    ASSERT_TRUE(nlGetLocalAddr(service->listenSocket, &address));
    EXPECT_EQ(address.port, kDefaultNetPort);
  }
}

TEST_F(HostedService, LocalAddressesLeaveTheServiceRunning) {
  ASSERT_EQ(cmdNetHost("27211"), 1.0);
  std::string addresses = str(cmdNetLocalAddresses());
  if (!addresses.empty()) {
    EXPECT_NE(addresses.find(":27013"), std::string::npos);
  }
  EXPECT_EQ(str(cmdNetCreatePlayer("still here")), "101");
}

TEST_F(HostedService, QueriesWithoutAnyPlayerSendNothing) {
  ASSERT_EQ(cmdNetHost("27212"), 1.0);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(str(cmdNetPlayerName("101")), "NO_DATA");
  EXPECT_EQ(cmdNetPlayerCount(), 0.0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

TEST_F(HostedService, JoinWithoutAServerFails) {
  EXPECT_EQ(cmdNetJoin("127.0.0.1", "27213"), 0.0);
  EXPECT_EQ(str(cmdNetCreatePlayer("nobody")), "-1");
  EXPECT_EQ(cmdNetJoin("no-such-host.invalid", "27213"), 0.0);
}

TEST(NetCommandsWithoutService, AnswerAsAFailedNetwork) {
  netService = nullptr;
  EXPECT_EQ(cmdNetHost("27214"), 0.0);
  EXPECT_EQ(str(cmdNetCreatePlayer("x")), "-1");
  EXPECT_EQ(cmdNetPlayerCount(), 0.0);
  EXPECT_EQ(str(cmdNetPlayerName("1")), "NO_DATA");
  EXPECT_EQ(str(cmdNetGetMessage("1")), "");
  EXPECT_EQ(cmdNetRemovePlayer("1"), 1.0);
}

TEST_F(HostedService, SurvivesAFloodAndServesAClientAfterwards) {
  ASSERT_EQ(cmdNetHost("27215"), 1.0);
  ASSERT_EQ(str(cmdNetCreatePlayer("anna")), "101");
  {
    RawPeer flood(27215);
    flood.send("C");
    const std::string bad[] = {
        "",                                                // empty data
        "ZRKN",                                            // short
        std::string(19, 'x'),                              // shorter than a header
        recordBytes(kKindText, 4, -1, 7) + "tail",         // oversized
        std::string(3000, 'Z'),                            // oversized, no magic
        recordBytes(kKindText, 4, -1, 7).substr(0, 2067),  // one byte short
        recordBytes(kKindText, 4, -1, 7, "ZRKM"),          // wrong magic
        recordBytes(kKindText, -1, -1, 7),                 // negative length
        recordBytes(kKindText, 2049, -1, 7),               // length past the payload
        recordBytes(kKindText, INT32_MIN, 101, 7),         // very negative length
        recordBytes(kKindPlayerId, 4, 0, 101),             // query as someone else
        recordBytes(kKindJoinAccepted, 0, 555, 0),         // forged acceptance
        recordBytes(kKindLeave, 0, 0, 555),                // leave of nobody
        recordBytes(77, 2048, 0, INT32_MIN),               // unknown kind
    };
    for (int round = 0; round < 150; ++round) {
      for (const std::string& datagram : bad) flood.sendData(datagram);
      flood.send(std::string(1, static_cast<char>(round)) + "junk");  // untagged
      if (round % 20 == 0) nlThreadSleep(5);
    }
    // Each flood record the receiver let through is still a record; joins from the flood are fine.
    flood.sendData(recordBytes(kKindJoin, kPlayerRecordSize, 0, 0));
    nlThreadSleep(50);
  }
  EXPECT_TRUE(service->workerRunning);

  NetService client;
  ASSERT_TRUE(client.join("127.0.0.1", 27215));
  int32_t bert = client.createPlayer("bert");
  EXPECT_GT(bert, 101);
  ASSERT_TRUE(client.sendMessage(bert, 101, "after the flood"));
  EXPECT_EQ(messageWithin("101"), "after the flood");
  auto count = client.playerCount();
  ASSERT_TRUE(count.has_value());
  EXPECT_GE(*count, 2);
  EXPECT_EQ(client.playerName(101).value_or("?"), "anna");
}

TEST_F(HostedService, NoConnectionSpeaksOrLeavesForAnothersPlayers) {
  ASSERT_EQ(cmdNetHost("27216"), 1.0);
  ASSERT_EQ(str(cmdNetCreatePlayer("anna")), "101");
  NetService client, mallory;
  ASSERT_TRUE(client.join("127.0.0.1", 27216));
  int32_t bert = client.createPlayer("bert");
  ASSERT_TRUE(mallory.join("127.0.0.1", 27216));
  ASSERT_GT(bert, 101);
  RawPeer rogue(27216);
  rogue.send("C");
  rogue.sendData(recordBytes(kKindJoin, kPlayerRecordSize, kServerId, 0));
  NetRecord accepted;
  std::string answer = rogue.receiveData();
  ASSERT_TRUE(
      decodeRecord(reinterpret_cast<const uint8_t*>(answer.data()), static_cast<int32_t>(answer.size()), accepted));
  ASSERT_EQ(accepted.kind, kKindJoinAccepted);
  int32_t rogueId = accepted.to;

  struct Forgery {
    const char* what;
    std::string bytes;
  };
  const Forgery forgeries[] = {
      {"text as anna to bert", recordBytes(kKindText, 6, bert, 101, "ZRKN", "forged")},
      {"text as bert to anna", recordBytes(kKindText, 6, 101, bert, "ZRKN", "forged")},
      {"text as the server to all", recordBytes(kKindText, 6, kEveryone, kServerId, "ZRKN", "forged")},
      {"query as bert", recordBytes(kKindCount, 4, kServerId, bert)},
      {"leave of anna", recordBytes(kKindLeave, 0, kServerId, 101)},
      {"leave of bert", recordBytes(kKindLeave, 0, kServerId, bert)},
  };
  for (const Forgery& forgery : forgeries) rogue.sendData(forgery.bytes);
  // The same from programs that speak the protocol: another client, and the host's own program.
  // Their texts are refused where they are sent; leaves are dropped by the server.
  EXPECT_FALSE(mallory.sendMessage(bert, 101, "forged"));
  EXPECT_FALSE(mallory.sendMessage(101, bert, "forged"));
  mallory.removePlayer(bert);
  mallory.removePlayer(101);
  EXPECT_EQ(cmdNetSendMessage(std::to_string(bert).c_str(), "101", "forged"), 0.0);
  cmdNetRemovePlayer(std::to_string(bert).c_str());
  nlThreadSleep(100);

  // Nothing forged was delivered or answered; every player is still there.
  {
    nlMutexLock(&client.lock);
    EXPECT_TRUE(client.lists.replies.empty());
    nlMutexUnlock(&client.lock);
  }
  int32_t sender = 0;
  EXPECT_FALSE(client.takeMessage(bert, sender).has_value());
  EXPECT_EQ(str(cmdNetGetMessage("101")), "");
  EXPECT_EQ(client.playerCount().value_or(-1), 3);

  // Honest traffic goes on, the rogue's for its own player included.
  rogue.sendData(recordBytes(kKindText, 7, 101, rogueId, "ZRKN", "rogue's"));
  EXPECT_EQ(messageWithin("101"), "rogue's");
  EXPECT_EQ(str(cmdNetLastSender()), std::to_string(rogueId));
  ASSERT_TRUE(client.sendMessage(bert, 101, "honest"));
  EXPECT_EQ(messageWithin("101"), "honest");
  EXPECT_EQ(str(cmdNetLastSender()), std::to_string(bert));
  ASSERT_EQ(cmdNetSendMessage("101", std::to_string(bert).c_str(), "reply"), 1.0);
  std::optional<std::string> reply;
  for (int i = 0; i < 1000 && !reply; ++i, nlThreadSleep(1)) reply = client.takeMessage(bert, sender);
  EXPECT_EQ(reply.value_or("<none>"), "reply");
  EXPECT_EQ(sender, 101);
  client.removePlayer(bert);
  rogue.sendData(recordBytes(kKindLeave, 0, kServerId, rogueId));
  nlThreadSleep(100);
  EXPECT_EQ(cmdNetPlayerCount(), 1.0);
}

TEST_F(HostedService, EverySessionStartsClean) {
  ASSERT_EQ(cmdNetHost("27217"), 1.0);
  ASSERT_EQ(str(cmdNetCreatePlayer("anna")), "101");
  ASSERT_EQ(str(cmdNetCreatePlayer("bert")), "102");
  ASSERT_EQ(cmdNetSendMessage("101", "102", "from the old session"), 1.0);
  nlThreadSleep(50);

  // Serving again: the old players are gone, ids start over and name only the new players.
  ASSERT_EQ(cmdNetHost("27217"), 1.0);
  EXPECT_EQ(str(cmdNetCreatePlayer("carl")), "101");
  EXPECT_EQ(cmdNetPlayerCount(), 1.0);
  EXPECT_EQ(str(cmdNetPlayerName("101")), "carl");
  EXPECT_EQ(str(cmdNetPlayerName("102")), "");
  EXPECT_EQ(str(cmdNetGetMessage("102")), "");
  EXPECT_EQ(cmdNetSendMessage("102", "101", "as an old player"), 0.0);

  // Joining again: the client's old players are gone here and at the server.
  NetService client;
  ASSERT_TRUE(client.join("127.0.0.1", 27217));
  int32_t dora = client.createPlayer("dora");
  ASSERT_GT(dora, 101);
  ASSERT_TRUE(client.join("127.0.0.1", 27217));
  int32_t erik = client.createPlayer("erik");
  ASSERT_GT(erik, dora);
  EXPECT_FALSE(client.sendMessage(dora, 101, "as an old player"));
  EXPECT_EQ(client.playerCount().value_or(-1), 2);
  EXPECT_EQ(client.playerId(1).value_or(-1), erik);
}

TEST_F(HostedService, SenderLearnsThatItsTextIsRefused) {
  ASSERT_EQ(cmdNetHost("27218"), 1.0);
  ASSERT_EQ(str(cmdNetCreatePlayer("anna")), "101");
  NetService client;
  ASSERT_TRUE(client.join("127.0.0.1", 27218));
  int32_t bert = client.createPlayer("bert");
  ASSERT_GT(bert, 101);
  struct Case {
    const char* what;
    bool sent;
    bool expected;
  };
  const Case cases[] = {
      {"client as its player", client.sendMessage(bert, 101, "ok"), true},
      {"client as the host's player", client.sendMessage(101, bert, "x"), false},
      {"client as the server", client.sendMessage(kServerId, 101, "x"), false},
      {"client as nobody", client.sendMessage(999, 101, "x"), false},
      {"host as its player", service->sendMessage(101, bert, "ok"), true},
      {"host as the server", service->sendMessage(kServerId, bert, "ok"), true},
      {"host as the client's player", service->sendMessage(bert, 101, "x"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.sent, c.expected) << c.what;
  client.removePlayer(bert);
  EXPECT_FALSE(client.sendMessage(bert, 101, "after leaving"));
}

TEST_F(HostedService, HostNeverGivesUpItsOwnConnection) {
  service->linkTimeoutMillis = 200;
  ASSERT_EQ(cmdNetHost("27219"), 1.0);
  ASSERT_EQ(str(cmdNetCreatePlayer("anna")), "101");
  // Everything between the host's program and its own port is lost for longer than the limit, as
  // keep-alives are when a flood fills the port's buffer.
  ASSERT_TRUE(nlDropTraffic(service->clientSocket, 600));
  nlThreadSleep(700);
  EXPECT_EQ(cmdNetPlayerCount(), 1.0);
  ASSERT_EQ(cmdNetSendMessage("101", "101", "still here"), 1.0);
  EXPECT_EQ(messageWithin("101"), "still here");
}

TEST_F(HostedService, ConnectionsThatNeverJoinGiveWayToOnesThatDo) {
  ASSERT_EQ(cmdNetHost("27220"), 1.0);
  ASSERT_EQ(str(cmdNetCreatePlayer("anna")), "101");
  std::vector<std::unique_ptr<RawPeer>> idle;
  for (int i = 0; i < kNlMaxConnections + 44; ++i) {
    idle.push_back(std::make_unique<RawPeer>(27220));
    idle.back()->send("C");
    if (i % 32 == 0) nlThreadSleep(5);
  }
  nlThreadSleep(100);
  for (auto& peer : idle) peer->send("K");
  NetService client;
  ASSERT_TRUE(client.join("127.0.0.1", 27220));
  int32_t bert = client.createPlayer("bert");
  ASSERT_GT(bert, 101);
  ASSERT_TRUE(client.sendMessage(bert, 101, "made it"));
  EXPECT_EQ(messageWithin("101"), "made it");
  // More idle connections do not push the joined one out.
  for (int i = 0; i < kNlMaxConnections + 44; ++i) {
    RawPeer late(27220);
    late.send("C");
    if (i % 32 == 0) nlThreadSleep(5);
  }
  nlThreadSleep(100);
  ASSERT_TRUE(client.sendMessage(bert, 101, "still in"));
  EXPECT_EQ(messageWithin("101"), "still in");
  EXPECT_EQ(client.playerCount().value_or(-1), 2);
}

// Sends datagrams from a few sources in a thread until stopped: perTick from each source, then a
// pause of half a millisecond.
class Flood {
 public:
  Flood(uint16_t port, int sources, size_t size, bool hello, int perTick) {
    for (int i = 0; i < sources; ++i) peers.push_back(std::make_unique<RawPeer>(port));
    if (hello) {
      for (auto& peer : peers) peer->send("C");
    }
    thread = std::thread([this, size, perTick] {
      std::string datagram = "D" + recordBytes(kKindText, 4, -1, 7);
      datagram.resize(size, 'x');
      while (!stop) {
        for (int burst = 0; burst < perTick; ++burst) {
          for (auto& peer : peers) peer->send(datagram);
        }
        ++bursts;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
      }
    });
  }
  ~Flood() { end(); }
  void end() {
    stop = true;
    if (thread.joinable()) thread.join();
  }
  std::atomic<int> bursts = 0;

 private:
  std::vector<std::unique_ptr<RawPeer>> peers;
  std::atomic<bool> stop = false;
  std::thread thread;
};

TEST_F(HostedService, LargeDatagramsAreDroppedAndQuittingIsPrompt) {
  ASSERT_EQ(cmdNetHost("27221"), 1.0);
  ASSERT_EQ(str(cmdNetCreatePlayer("anna")), "101");
  size_t most = 0;
  {
    Flood flood(27221, 8, 60000, true, 1);
    for (int i = 0; i < 50; ++i) {
      nlThreadSleep(10);
      most = std::max(most, nlQueuedBytes());
    }
    EXPECT_GT(flood.bursts, 0);
    auto start = std::chrono::steady_clock::now();
    service->shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  }
  // Datagrams longer than a record are never queued.
  EXPECT_EQ(most, 0u);
}

TEST_F(HostedService, RecordsOfKnownConnectionsSurviveAFloodFromElsewhere) {
  service->linkTimeoutMillis = 1000;
  ASSERT_EQ(cmdNetHost("27222"), 1.0);
  ASSERT_EQ(str(cmdNetCreatePlayer("anna")), "101");
  NetService client;
  client.linkTimeoutMillis = 1000;
  ASSERT_TRUE(client.join("127.0.0.1", 27222));
  int32_t bert = client.createPlayer("bert");
  ASSERT_GT(bert, 101);
  size_t most = 0;
  {
    // Strangers (no hello) and connections that never join, at once.
    Flood strangers(27222, 1, 1024, false, 16);
    Flood idle(27222, 8, kNetRecordSize + 1, true, 2);
    for (int i = 0; i < 150; ++i) {
      nlThreadSleep(10);
      most = std::max(most, nlQueuedBytes());
    }
  }
  EXPECT_LE(most, kNlMaxQueuedBytesTotal);
  EXPECT_LE(most, 9 * kNlMaxQueuedBytesUnpinned);
  ASSERT_TRUE(client.sendMessage(bert, 101, "through the flood"));
  EXPECT_EQ(messageWithin("101"), "through the flood");
  EXPECT_EQ(client.playerCount().value_or(-1), 2);
  EXPECT_EQ(cmdNetPlayerCount(), 2.0);
  ASSERT_EQ(cmdNetSendMessage("101", std::to_string(bert).c_str(), "and back"), 1.0);
  int32_t sender = 0;
  std::optional<std::string> reply;
  for (int i = 0; i < 1000 && !reply; ++i, nlThreadSleep(1)) reply = client.takeMessage(bert, sender);
  EXPECT_EQ(reply.value_or("<none>"), "and back");
}

// Texts from and to a client out of wireless range for less than the link time limit arrive once it
// is back; after a longer outage the client learns that its session is over and can join again.
TEST_F(HostedService, ShortLinkOutagesLoseNothingLongOnesAreLearned) {
  service->linkTimeoutMillis = 2000;
  ASSERT_EQ(cmdNetHost("27223"), 1.0);
  ASSERT_EQ(str(cmdNetCreatePlayer("anna")), "101");
  NetService client;
  client.linkTimeoutMillis = 2000;
  ASSERT_TRUE(client.join("127.0.0.1", 27223));
  int32_t bert = client.createPlayer("bert");
  ASSERT_GT(bert, 101);
  const std::string to = std::to_string(bert);

  ASSERT_TRUE(nlDropTraffic(client.clientSocket, 800));
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(cmdNetSendMessage("101", to.c_str(), ("while away " + std::to_string(i)).c_str()), 1.0);
  }
  ASSERT_TRUE(client.sendMessage(bert, 101, "from out of range"));
  EXPECT_EQ(messageWithin("101", 4000), "from out of range");
  for (int i = 0; i < 5; ++i) {
    int32_t sender = 0;
    std::optional<std::string> text;
    for (int wait = 0; wait < 4000 && !text; ++wait, nlThreadSleep(1)) text = client.takeMessage(bert, sender);
    EXPECT_EQ(text.value_or("<none>"), "while away " + std::to_string(i));
  }
  EXPECT_EQ(client.playerCount().value_or(-1), 2);

  // Out of range for longer than the limit.
  service->linkTimeoutMillis = 500;
  client.linkTimeoutMillis = 500;
  ASSERT_EQ(cmdNetHost("27223"), 1.0);
  ASSERT_EQ(str(cmdNetCreatePlayer("anna")), "101");
  ASSERT_TRUE(client.join("127.0.0.1", 27223));
  bert = client.createPlayer("bert");
  ASSERT_GT(bert, 101);
  ASSERT_TRUE(nlDropTraffic(client.clientSocket, 1500));
  nlThreadSleep(1700);
  EXPECT_FALSE(client.sendMessage(bert, 101, "lost"));
  EXPECT_FALSE(client.playerCount().has_value());
  EXPECT_EQ(client.createPlayer("carl"), -1);
  EXPECT_EQ(cmdNetPlayerCount(), 1.0);
  ASSERT_TRUE(client.join("127.0.0.1", 27223));
  bert = client.createPlayer("bert");
  ASSERT_GT(bert, 101);
  ASSERT_TRUE(client.sendMessage(bert, 101, "back"));
  EXPECT_EQ(messageWithin("101"), "back");
}

// Texts the host sends a client that is out of reach for a while (shorter than the link time limit)
// are held as far as the host's share for that connection goes; beyond it the send answers 0. Every
// text that was answered 1 arrives, in order, once the client is back.
TEST_F(HostedService, TextsForAClientOutOfReachAreHeldOrRefusedNeverLost) {
  ASSERT_EQ(cmdNetHost("27224"), 1.0);
  ASSERT_EQ(str(cmdNetCreatePlayer("anna")), "101");
  NetService client;
  ASSERT_TRUE(client.join("127.0.0.1", 27224));
  int32_t bert = client.createPlayer("bert");
  ASSERT_GT(bert, 101);
  const std::string to = std::to_string(bert);

  ASSERT_TRUE(nlDropTraffic(client.clientSocket, 4000));
  std::vector<std::string> sent;
  for (int i = 0; i < 700; ++i) {
    std::string text = "while away " + std::to_string(i);
    if (cmdNetSendMessage("101", to.c_str(), text.c_str()) == 1.0) sent.push_back(text);
  }
  EXPECT_GT(sent.size(), 0u);
  EXPECT_LT(sent.size(), 700u);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  size_t arrived = 0;
  int32_t sender = 0;
  while (arrived < sent.size() && std::chrono::steady_clock::now() < deadline) {
    std::optional<std::string> text = client.takeMessage(bert, sender);
    if (!text) {
      nlThreadSleep(1);
      continue;
    }
    ASSERT_EQ(*text, sent[arrived]);
    ++arrived;
  }
  EXPECT_EQ(arrived, sent.size());
  // Back in reach, the host's sends are taken again.
  ASSERT_EQ(cmdNetSendMessage("101", to.c_str(), "welcome back"), 1.0);
  std::optional<std::string> last;
  for (int i = 0; i < 2000 && !last; ++i, nlThreadSleep(1)) last = client.takeMessage(bert, sender);
  EXPECT_EQ(last.value_or("<none>"), "welcome back");
}

// Joined peers that never acknowledge what the host sends them fill only their own shares: the
// host's own texts and a well-behaved client's still go both ways.
TEST_F(HostedService, PeersThatNeverAcknowledgeHoldUpNoOneElse) {
  ASSERT_EQ(cmdNetHost("27225"), 1.0);
  ASSERT_EQ(str(cmdNetCreatePlayer("anna")), "101");
  NetService client;
  ASSERT_TRUE(client.join("127.0.0.1", 27225));
  int32_t bert = client.createPlayer("bert");
  ASSERT_GT(bert, 101);
  constexpr int kSilentPeers = 16;
  std::vector<std::unique_ptr<RawPeer>> silent;
  for (int i = 0; i < kSilentPeers; ++i) {
    silent.push_back(std::make_unique<RawPeer>(27225));
    silent.back()->send("C");
    silent.back()->sendData(recordBytes(kKindJoin, kPlayerRecordSize, kServerId, 0));
    NetRecord accepted;
    std::string answer = silent.back()->receiveData();
    ASSERT_TRUE(
        decodeRecord(reinterpret_cast<const uint8_t*>(answer.data()), static_cast<int32_t>(answer.size()), accepted));
    ASSERT_EQ(accepted.kind, kKindJoinAccepted);
  }
  // More texts to everyone than all their shares together could hold.
  for (int i = 0; i < 600; ++i) cmdNetSendMessage("101", "0", "to everyone");
  EXPECT_LE(nlQueuedBytes(), (kSilentPeers + 2) * kNlMaxUnacknowledgedBytes);

  // The burst filled the well-behaved client's share too, but it acknowledges: its share drains,
  // the silent peers' never do, and the host's sends to it are taken again.
  Number sent = 0;
  for (int i = 0; i < 3000 && sent == 0; ++i, nlThreadSleep(1)) {
    sent = cmdNetSendMessage("101", std::to_string(bert).c_str(), "from the host");
  }
  ASSERT_EQ(sent, 1.0);
  int32_t sender = 0;
  std::optional<std::string> text;
  for (int i = 0; i < 5000; ++i, nlThreadSleep(1)) {
    text = client.takeMessage(bert, sender);
    if (text && *text != "to everyone") break;
  }
  EXPECT_EQ(text.value_or("<none>"), "from the host");
  ASSERT_TRUE(client.sendMessage(bert, 101, "from the client"));
  std::string got;
  for (int i = 0; i < 5000 && (got.empty() || got == "to everyone"); ++i) {
    got = str(cmdNetGetMessage("101"));
    if (got.empty() || got == "to everyone") nlThreadSleep(1);
  }
  EXPECT_EQ(got, "from the client");
}

// Hellos from ever new addresses, far more than the connection table holds: the host keeps no more
// than a table's worth of them, and its own session and a joined client go on working.
TEST_F(HostedService, AHelloFloodFromManyAddressesCostsBoundedSocketsAndTheSessionWorks) {
  ASSERT_EQ(cmdNetHost("27226"), 1.0);
  ASSERT_EQ(str(cmdNetCreatePlayer("anna")), "101");
  NetService client;
  ASSERT_TRUE(client.join("127.0.0.1", 27226));
  int32_t bert = client.createPlayer("bert");
  ASSERT_GT(bert, 101);
  const size_t before = nlOpenSockets();
  size_t most = before;
  for (int i = 0; i < 16 * kNlMaxConnections; ++i) {
    RawPeer source(27226);  // a new port each time
    source.send("C");
    if (i % 256 == 0) most = std::max(most, nlOpenSockets());
  }
  nlThreadSleep(200);
  most = std::max(most, nlOpenSockets());
  EXPECT_LE(most, before + 2 * static_cast<size_t>(kNlMaxConnections));
  EXPECT_EQ(cmdNetPlayerCount(), 2.0);
  ASSERT_EQ(cmdNetSendMessage("101", "101", "own text"), 1.0);
  EXPECT_EQ(messageWithin("101"), "own text");
  ASSERT_TRUE(client.sendMessage(bert, 101, "through the hellos"));
  EXPECT_EQ(messageWithin("101"), "through the hellos");
}
