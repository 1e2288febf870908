// The socket layer's WebSocket side: pages' peers on a listening datagram socket, on loopback. The
// peers here are small test clients on plain TCP (they speak just enough of the WebSocket protocol
// to be a page), so that a test can send what a page would, and what no page should.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/NetService.h"
#include "net/nl/Nl.h"
#include "net/nl/NlWebSocketGate.h"

namespace {

using Clock = std::chrono::steady_clock;

// The listener's datagram limit, as the message service sets it.
constexpr int kMaxDatagram = 2068;

// Connections accepted while pumping, in order, for acceptWithin to hand out.
std::vector<NLsocket> acceptedSoFar;

// Calls into the layer, which serves the WebSocket side while it accepts, until done() holds or
// time runs out.
bool pumpUntil(NLsocket listener, const std::function<bool()>& done, int millis = 2000) {
  auto deadline = Clock::now() + std::chrono::milliseconds(millis);
  for (;;) {
    for (NLsocket s; (s = nlAcceptConnection(listener)) != NL_INVALID;) acceptedSoFar.push_back(s);
    if (done()) return true;
    if (Clock::now() >= deadline) return false;
    nlThreadSleep(1);
  }
}

// A page's end of a WebSocket connection, written for the tests: handshake, masked binary frames
// out, unmasked frames in.
class TestPage {
 public:
  TestPage(uint16_t port, const std::string& origin, const std::string& host = "127.0.0.1") {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    connected = connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) == 0;
    fcntl(fd, F_SETFL, O_NONBLOCK);
    std::string request = "GET / HTTP/1.1\r\nHost: " + host + ":" + std::to_string(port) +
                          "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n";
    if (!origin.empty()) request += "Origin: " + origin + "\r\n";
    request += "\r\n";
    if (connected) raw(request);
  }
  ~TestPage() { close(fd); }
  TestPage(const TestPage&) = delete;
  TestPage& operator=(const TestPage&) = delete;

  void raw(const std::string& bytes) const { (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

  // Takes what arrived; false once the server closed the connection.
  bool receive() {
    char buffer[4096];
    for (;;) {
      ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
      if (n > 0) {
        inbound.append(buffer, static_cast<size_t>(n));
        continue;
      }
      if (n == 0) closed = true;
      return !closed;
    }
  }

  // Whether the server's answer to the handshake arrived; then whether it accepted.
  bool answered() {
    receive();
    return closed || inbound.find("\r\n\r\n") != std::string::npos;
  }
  bool accepted() const { return inbound.rfind("HTTP/1.1 101", 0) == 0; }

  void sendDatagram(char tag, const std::string& bytes) { sendFrame(std::string(1, tag) + bytes); }

  void sendFrame(const std::string& payload) {
    std::string frame(1, '\x82');  // final, binary
    const char mask[4] = {0x11, 0x22, 0x33, 0x44};
    if (payload.size() < 126) {
      frame += static_cast<char>(0x80 | payload.size());
    } else if (payload.size() < 65536) {
      frame += '\xfe';
      frame += static_cast<char>(payload.size() >> 8);
      frame += static_cast<char>(payload.size() & 0xff);
    } else {
      frame += '\xff';
      for (int shift = 56; shift >= 0; shift -= 8) frame += static_cast<char>((payload.size() >> shift) & 0xff);
    }
    frame.append(mask, 4);
    for (size_t i = 0; i < payload.size(); ++i) frame += static_cast<char>(payload[i] ^ mask[i % 4]);
    raw(frame);
  }

  // The datagrams (tag and bytes) of the frames received so far, past the handshake.
  std::vector<std::string> datagrams() {
    receive();
    std::vector<std::string> out;
    size_t at = inbound.find("\r\n\r\n");
    if (at == std::string::npos) return out;
    at += 4;
    while (at + 2 <= inbound.size()) {
      auto byte = [&](size_t i) { return static_cast<uint8_t>(inbound[i]); };
      uint8_t opcode = byte(at) & 0x0f;
      size_t length = byte(at + 1) & 0x7f;
      size_t header = 2;
      if (length == 126) {
        if (at + 4 > inbound.size()) break;
        length = (size_t{byte(at + 2)} << 8) | byte(at + 3);
        header = 4;
      } else if (length == 127) {
        break;  // the server sends no datagram that long
      }
      if (at + header + length > inbound.size()) break;
      if (opcode == 2) out.push_back(inbound.substr(at + header, length));
      at += header + length;
    }
    return out;
  }

  bool hasDatagram(char tag) {
    for (const std::string& d : datagrams()) {
      if (!d.empty() && d[0] == tag) return true;
    }
    return false;
  }

  int fd;
  bool connected = false;
  bool closed = false;
  std::string inbound;
};

std::string sequenced(uint32_t sequence, const std::string& bytes) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[static_cast<size_t>(i)] = static_cast<char>((sequence >> (8 * i)) & 0xff);
  return out + bytes;
}

// A listening datagram socket with its WebSocket side, on a port free for both UDP and TCP.
class WebSocketServer : public ::testing::Test {
 protected:
  void SetUp() override {
    acceptedSoFar.clear();
    ASSERT_TRUE(nlInit());
    for (int attempt = 0; attempt < 20 && listener == NL_INVALID; ++attempt) {
      NLsocket candidate = nlOpen(0, NL_UNRELIABLE);
      ASSERT_NE(candidate, NL_INVALID);
      ASSERT_TRUE(nlListen(candidate));
      ASSERT_TRUE(nlSetMaxDatagram(candidate, kMaxDatagram));
      if (nlListenWebSocket(candidate, allowedOrigins())) {
        listener = candidate;
      } else {
        nlClose(candidate);
      }
    }
    ASSERT_NE(listener, NL_INVALID);
    NLaddress address;
    ASSERT_TRUE(nlGetLocalAddr(listener, &address));
    port = address.port;
  }
  void TearDown() override { nlShutdown(); }
  virtual const char* allowedOrigins() const { return "https://games.example.org"; }

  // A page that completed its handshake; null (with a failure) otherwise.
  std::unique_ptr<TestPage> openPage(const std::string& origin = "http://127.0.0.1:8080") {
    auto page = std::make_unique<TestPage>(port, origin);
    EXPECT_TRUE(pumpUntil(listener, [&] { return page->answered(); }));
    EXPECT_TRUE(page->accepted()) << page->inbound;
    return page;
  }

  NLsocket acceptWithin() {
    pumpUntil(listener, [] { return !acceptedSoFar.empty(); });
    if (acceptedSoFar.empty()) return NL_INVALID;
    NLsocket accepted = acceptedSoFar.front();
    acceptedSoFar.erase(acceptedSoFar.begin());
    return accepted;
  }

  NLsocket listener = NL_INVALID;
  uint16_t port = 0;
};

struct OriginCase {
  const char* name;
  const char* origin;
  const char* host;
  const char* allowed;
  bool expected;
};

class OriginRule : public ::testing::TestWithParam<OriginCase> {};

}  // namespace

TEST_P(OriginRule, DecidesWhichPagesMayConnect) {
  const OriginCase& c = GetParam();
  EXPECT_EQ(nlsockets::webOriginAllowed(c.origin, c.host, c.allowed), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OriginRule,
    ::testing::ValuesIn(std::vector<OriginCase>{
        {"PageFromTheSameHost", "http://127.0.0.1:8080", "127.0.0.1:27013", "", true},
        {"HostNamesIgnoreCase", "http://LocalHost:8080", "localhost:27013", "", true},
        {"SameHostIPv6", "http://[::1]:8080", "[::1]:27013", "", true},
        {"PageFromElsewhere", "http://evil.example", "127.0.0.1:27013", "", false},
        {"HostAsPrefixOfAnother", "http://127.0.0.1.evil.example", "127.0.0.1:27013", "", false},
        {"OpaqueOrigin", "null", "127.0.0.1:27013", "", false},
        {"EmptyHostHeader", "http://127.0.0.1", "", "", false},
        {"InTheAllowList", "https://games.example.org", "10.0.0.2:27013",
         "https://a.example, https://games.example.org", true},
        {"AllowListIgnoresTrailingSlash", "https://games.example.org/", "x", "https://games.example.org", true},
        {"AllowListComparesWholeOrigins", "https://games.example.org:444", "x", "https://games.example.org", false},
        {"AnyOrigin", "http://evil.example", "x", "*", true},
    }),
    [](const ::testing::TestParamInfo<OriginCase>& info) { return std::string(info.param.name); });

TEST_F(WebSocketServer, HandshakeFollowsTheOriginRule) {
  struct {
    const char* origin;
    bool accepted;
  } cases[] = {
      {"http://127.0.0.1:8080", true}, {"", true}, {"https://games.example.org", true}, {"http://evil.example", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.origin);
    TestPage page(port, c.origin);
    ASSERT_TRUE(pumpUntil(listener, [&] { return page.answered(); }));
    EXPECT_EQ(page.accepted(), c.accepted) << page.inbound;
  }
  pumpUntil(
      listener, [] { return false; }, 50);
  EXPECT_TRUE(acceptedSoFar.empty()) << "no page said hello";
}

TEST_F(WebSocketServer, PagePeerIsAConnectionLikeAnyOther) {
  auto page = openPage();
  page->sendDatagram('C', "");
  NLsocket connection = acceptWithin();
  ASSERT_NE(connection, NL_INVALID);
  NLaddress remote;
  EXPECT_TRUE(nlGetRemoteAddr(connection, &remote));

  // Page to host: sequenced data is taken in order and acknowledged.
  page->sendDatagram('S', sequenced(0, "hello host"));
  char buffer[64];
  NLint n = 0;
  ASSERT_TRUE(pumpUntil(listener, [&] { return (n = nlRead(connection, buffer, sizeof(buffer))) != 0; }));
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(std::max(n, 0))), "hello host");
  EXPECT_TRUE(pumpUntil(listener, [&] { return page->hasDatagram('A'); }));

  // Host to page: the datagram arrives as one message, tag and sequence number first.
  ASSERT_EQ(nlWrite(connection, "hello page", 10), 10);
  std::string expected = "S" + sequenced(0, "hello page");
  EXPECT_TRUE(pumpUntil(listener, [&] {
    for (const std::string& d : page->datagrams()) {
      if (d == expected) return true;
    }
    return false;
  }));
}

TEST_F(WebSocketServer, ClosingThePageEndsItsConnectionAtOnce) {
  auto page = openPage();
  page->sendDatagram('C', "");
  NLsocket connection = acceptWithin();
  ASSERT_NE(connection, NL_INVALID);
  page.reset();
  char buffer[16];
  EXPECT_TRUE(pumpUntil(
      listener, [&] { return nlRead(connection, buffer, sizeof(buffer)) < 0; }, 1000));
  EXPECT_EQ(nlGetError(), NL_SOCK_DISCONNECT);
  EXPECT_TRUE(pumpUntil(listener, [] { return nlWebSocketPeers() == 0; }));
}

TEST_F(WebSocketServer, ClosingTheConnectionSaysGoodbyeAndClosesThePage) {
  auto page = openPage();
  page->sendDatagram('C', "");
  NLsocket connection = acceptWithin();
  ASSERT_NE(connection, NL_INVALID);
  nlClose(connection);
  EXPECT_TRUE(pumpUntil(listener, [&] { return page->hasDatagram('X') && !page->receive(); }));
  EXPECT_TRUE(pumpUntil(listener, [] { return nlWebSocketPeers() == 0; }));
}

TEST_F(WebSocketServer, OversizedMessageClosesThePage) {
  auto page = openPage();
  page->sendDatagram('C', "");
  ASSERT_NE(acceptWithin(), NL_INVALID);
  // A page may not make the host hold more than one datagram's worth of a message.
  page->sendFrame(std::string(kMaxDatagram + 100, 'x'));
  EXPECT_TRUE(pumpUntil(listener, [&] { return !page->receive(); }));
  EXPECT_EQ(nlWebSocketPeers(), 0u);
}

TEST_F(WebSocketServer, PageThatNeverSaysHelloIsLetGo) {
  auto page = openPage();
  EXPECT_EQ(nlWebSocketPeers(), 1u);
  EXPECT_TRUE(pumpUntil(
      listener, [&] { return !page->receive(); }, nlsockets::kWebHelloMillis + 1500));
  EXPECT_EQ(nlWebSocketPeers(), 0u);
}

// A flood of connects from one source: the pages that joined keep their connections, the flood
// holds at most its source's share of peers and datagram connections, and the layer's queues stay
// within their caps while the flood keeps sending.
TEST_F(WebSocketServer, FloodOfConnectsFromOneSourceStaysBounded) {
  auto player = openPage();
  player->sendDatagram('C', "");
  NLsocket playerConnection = acceptWithin();
  ASSERT_NE(playerConnection, NL_INVALID);
  ASSERT_TRUE(nlPinConnection(playerConnection));

  constexpr int kFlood = 400;
  std::vector<std::unique_ptr<TestPage>> flood;
  size_t mostPeers = 0;
  size_t mostSockets = 0;
  for (int i = 0; i < kFlood; ++i) {
    flood.push_back(std::make_unique<TestPage>(port, "http://127.0.0.1:8080"));
    if (i % 20 == 19) {
      pumpUntil(
          listener, [] { return false; }, 20);
      for (auto& page : flood) {
        if (page->answered() && page->accepted()) page->sendDatagram('S', sequenced(0, std::string(2000, 'f')));
        page->sendDatagram('C', "");
      }
      mostPeers = std::max(mostPeers, nlWebSocketPeers());
      mostSockets = std::max(mostSockets, nlOpenSockets());
      EXPECT_LE(nlQueuedBytes(), kNlMaxQueuedBytesTotal);
    }
  }
  pumpUntil(
      listener, [] { return false; }, 300);
  mostPeers = std::max(mostPeers, nlWebSocketPeers());
  EXPECT_LE(mostPeers, nlsockets::kWebMaxPeersPerSource);
  EXPECT_LE(mostSockets, static_cast<size_t>(kNlMaxConnections) + 2);
  // The flood's connections are only as many as the source's share allows.
  EXPECT_LE(acceptedSoFar.size(), nlsockets::kWebMaxPeersPerSource);

  // The player still speaks both ways.
  player->sendDatagram('S', sequenced(0, "still here"));
  char buffer[64];
  NLint n = 0;
  ASSERT_TRUE(pumpUntil(listener, [&] { return (n = nlRead(playerConnection, buffer, sizeof(buffer))) != 0; }));
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(std::max(n, 0))), "still here");

  // Once the flood is gone, so is what it held.
  flood.clear();
  EXPECT_TRUE(pumpUntil(listener, [] { return nlWebSocketPeers() == 1; }));
}

namespace {

// The records in the sequenced datagrams a page received from a host.
std::vector<NetRecord> recordsFor(TestPage& page) {
  std::vector<NetRecord> records;
  for (const std::string& d : page.datagrams()) {
    NetRecord record;
    if (d.size() > 5 && d[0] == 'S' &&
        decodeRecord(reinterpret_cast<const uint8_t*>(d.data()) + 5, static_cast<int32_t>(d.size() - 5), record)) {
      records.push_back(record);
    }
  }
  return records;
}

std::string wire(const NetRecord& record) {
  std::string bytes(kNetRecordSize, '\0');
  encodeRecord(record, reinterpret_cast<uint8_t*>(bytes.data()));
  return bytes;
}

bool within(const std::function<bool()>& done, int millis = 2000) {
  auto deadline = Clock::now() + std::chrono::milliseconds(millis);
  while (!done()) {
    if (Clock::now() >= deadline) return false;
    nlThreadSleep(2);
  }
  return true;
}

}  // namespace

// The message service's host takes a page's records over WebSocket on its own port number, as a
// player like any other.
TEST(HostedWebSocket, PageJoinsAsAPlayerAndTextsGoBothWays) {
  NetService service;
  constexpr int kPort = 27231;
  ASSERT_TRUE(service.host(kPort));
  ASSERT_TRUE(service.servesWebSockets);
  int32_t anna = service.createPlayer("anna");
  ASSERT_GT(anna, 0);

  TestPage page(kPort, "http://127.0.0.1:8080");
  ASSERT_TRUE(within([&] { return page.answered(); }));
  ASSERT_TRUE(page.accepted()) << page.inbound;
  page.sendDatagram('C', "");
  NetRecord join = makeRecord(kKindJoin, kServerId, 0);
  PlayerRecord player;
  player.name = "page";
  setPayloadPlayer(join, player);
  page.sendDatagram('S', sequenced(0, wire(join)));
  int32_t pageId = 0;
  ASSERT_TRUE(within([&] {
    for (const NetRecord& r : recordsFor(page)) {
      if (r.kind == kKindJoinAccepted) pageId = r.to;
    }
    return pageId > 0;
  }));
  EXPECT_EQ(service.playerCount(), 2);
  EXPECT_EQ(service.playerName(pageId), "page");

  ASSERT_TRUE(service.sendMessage(anna, pageId, "hello page"));
  EXPECT_TRUE(within([&] {
    for (const NetRecord& r : recordsFor(page)) {
      if (r.kind == kKindText && payloadText(r) == "hello page" && r.from == anna) return true;
    }
    return false;
  }));

  NetRecord text = makeRecord(kKindText, anna, pageId);
  setPayloadText(text, "hello anna");
  page.sendDatagram('S', sequenced(1, wire(text)));
  int32_t sender = 0;
  std::optional<std::string> taken;
  EXPECT_TRUE(within([&] { return (taken = service.takeMessage(anna, sender)).has_value(); }));
  EXPECT_EQ(taken.value_or(""), "hello anna");
  EXPECT_EQ(sender, pageId);

  // The page's connection ends: its player leaves the session.
  close(page.fd);
  page.fd = -1;
  EXPECT_TRUE(within([&] { return service.playerCount() == 1; }));
  service.shutdown();
}

// Another program holds the TCP port: the host still serves, over UDP, and says pages cannot join.
TEST(HostedWebSocket, TakenTcpPortLeavesUdpServing) {
  constexpr int kPort = 27232;
  int holder = socket(AF_INET, SOCK_STREAM, 0);
  int on = 1;
  setsockopt(holder, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(kPort);
  ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ASSERT_EQ(listen(holder, 4), 0);

  NetService host;
  ASSERT_TRUE(host.host(kPort));
  EXPECT_FALSE(host.servesWebSockets);
  NetService client;
  ASSERT_TRUE(client.join("127.0.0.1", kPort));
  EXPECT_GT(client.createPlayer("udp"), 0);
  client.shutdown();
  host.shutdown();
  close(holder);
}
