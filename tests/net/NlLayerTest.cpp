// The socket layer's emulated datagram connections and its stream sockets, on loopback.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "net/nl/Nl.h"

namespace {

// A plain UDP socket, outside the layer, for sending whatever a test likes to a layer socket.
class RawUdp {
 public:
  RawUdp() : fd(socket(AF_INET, SOCK_DGRAM, 0)) {}
  ~RawUdp() { close(fd); }
  void sendTo(uint16_t port, const std::string& bytes) const {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
  }
  int fd;
};

// Accepts until a connection arrives or a second has passed.
NLsocket acceptWithin(NLsocket listener) {
  for (int i = 0; i < 1000; ++i) {
    NLsocket accepted = nlAcceptConnection(listener);
    if (accepted != NL_INVALID) return accepted;
    nlThreadSleep(1);
  }
  return NL_INVALID;
}

// Reads one datagram, waiting up to a second; its bytes, or "<error N>".
std::string readWithin(NLsocket socket) {
  char buffer[256];
  for (int i = 0; i < 1000; ++i) {
    NLint n = nlRead(socket, buffer, sizeof(buffer));
    if (n > 0) return std::string(buffer, n);
    if (n < 0) return "<error " + std::to_string(nlGetError()) + ">";
    nlThreadSleep(1);
  }
  return "<nothing>";
}

class DatagramServer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(nlInit());
    listener = nlOpen(0, NL_UNRELIABLE);
    ASSERT_NE(listener, NL_INVALID);
    ASSERT_TRUE(nlListen(listener));
    ASSERT_TRUE(nlGetLocalAddr(listener, &address));
  }
  void TearDown() override { nlShutdown(); }

  NLsocket connectedClient() {
    NLsocket client = nlOpen(0, NL_UNRELIABLE);
    EXPECT_TRUE(nlConnect(client, &address));
    return client;
  }

  NLsocket listener = NL_INVALID;
  NLaddress address;
};

}  // namespace

TEST_F(DatagramServer, EachClientGetsItsOwnConnection) {
  NLsocket anna = connectedClient();
  NLsocket bert = connectedClient();
  NLsocket first = acceptWithin(listener);
  NLsocket second = acceptWithin(listener);
  ASSERT_NE(first, NL_INVALID);
  ASSERT_NE(second, NL_INVALID);
  EXPECT_NE(first, second);
  EXPECT_EQ(nlAcceptConnection(listener), NL_INVALID);
  EXPECT_EQ(nlGetError(), NL_NO_ERROR);

  // Each end knows the other: the server tells its clients apart by address.
  NLaddress annaLocal, firstRemote, annaRemote;
  ASSERT_TRUE(nlGetLocalAddr(anna, &annaLocal));
  ASSERT_TRUE(nlGetRemoteAddr(first, &firstRemote));
  ASSERT_TRUE(nlGetRemoteAddr(anna, &annaRemote));
  EXPECT_EQ(firstRemote.host, annaLocal.host);
  EXPECT_EQ(firstRemote.port, annaLocal.port);
  EXPECT_EQ(annaRemote.port, address.port);
  EXPECT_FALSE(nlGetRemoteAddr(listener, &annaRemote));

  ASSERT_EQ(nlWrite(anna, "from anna", 9), 9);
  ASSERT_EQ(nlWrite(bert, "from bert", 9), 9);
  EXPECT_EQ(readWithin(first), "from anna");
  EXPECT_EQ(readWithin(second), "from bert");

  ASSERT_EQ(nlWrite(second, "to bert", 7), 7);
  EXPECT_EQ(readWithin(bert), "to bert");
  char buffer[16];
  EXPECT_EQ(nlRead(anna, buffer, sizeof(buffer)), 0);
}

TEST_F(DatagramServer, GoodbyeEndsTheConnectionAfterItsData) {
  NLsocket client = connectedClient();
  NLsocket accepted = acceptWithin(listener);
  ASSERT_NE(accepted, NL_INVALID);
  nlWrite(client, "last words", 10);
  nlClose(client);
  EXPECT_EQ(readWithin(accepted), "last words");
  EXPECT_EQ(readWithin(accepted), "<error " + std::to_string(NL_SOCK_DISCONNECT) + ">");
  EXPECT_EQ(nlWrite(accepted, "x", 1), NL_INVALID);
  EXPECT_EQ(nlGetError(), NL_SOCK_DISCONNECT);
}

TEST_F(DatagramServer, SilentClientIsGivenUpAndActiveOneKept) {
  RawUdp silent;
  silent.sendTo(address.port, "C");
  NLsocket active = connectedClient();
  NLsocket first = acceptWithin(listener);
  NLsocket second = acceptWithin(listener);
  ASSERT_NE(second, NL_INVALID);
  auto start = std::chrono::steady_clock::now();
  NLint group = nlGroupCreate();
  nlGroupAddSocket(group, first);
  nlGroupAddSocket(group, second);
  NLsocket ready[4];
  NLint count = 0;
  while (count == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
    char buffer[8];
    nlRead(active, buffer, sizeof(buffer));  // what a worker pass does: keeps the client alive
    count = nlPollGroup(group, NL_READ_STATUS, ready, 4, 10);
  }
  auto waited = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(count, 1);
  EXPECT_EQ(ready[0], first);
  EXPECT_GE(waited, std::chrono::milliseconds(kNlPeerTimeoutMillis - 50));
  EXPECT_EQ(readWithin(first), "<error " + std::to_string(NL_SOCK_DISCONNECT) + ">");
  EXPECT_EQ(nlRead(second, ready, 4), 0);
}

TEST_F(DatagramServer, StrangersDatagramsWithoutATagMakeNoConnection) {
  RawUdp stranger;
  for (const std::string& junk : {std::string(), std::string("ZRKN"), std::string("X"), std::string("?abc")}) {
    stranger.sendTo(address.port, junk);
  }
  nlThreadSleep(20);
  EXPECT_EQ(nlAcceptConnection(listener), NL_INVALID);
  stranger.sendTo(address.port, "Dhello");
  NLsocket accepted = acceptWithin(listener);
  ASSERT_NE(accepted, NL_INVALID);
  EXPECT_EQ(readWithin(accepted), "hello");
}

TEST_F(DatagramServer, FloodCostsBoundedConnectionsAndQueue) {
  std::vector<std::unique_ptr<RawUdp>> senders;
  for (int i = 0; i < kNlMaxConnections + 20; ++i) {
    senders.push_back(std::make_unique<RawUdp>());
    senders.back()->sendTo(address.port, "C");
  }
  nlThreadSleep(50);
  int accepted = 0;
  while (nlAcceptConnection(listener) != NL_INVALID) ++accepted;
  EXPECT_EQ(accepted, kNlMaxConnections);

  NLsocket other = nlOpen(0, NL_UNRELIABLE);
  nlListen(other);
  NLaddress otherAddress;
  nlGetLocalAddr(other, &otherAddress);
  RawUdp flooder;
  flooder.sendTo(otherAddress.port, "C");
  NLsocket flooded = acceptWithin(other);
  for (int i = 0; i < kNlMaxQueuedDatagrams * 2; ++i) {
    flooder.sendTo(otherAddress.port, "Dx");
    if (i % 64 == 0) nlAcceptConnection(other);  // keeps the system buffer drained
  }
  ASSERT_NE(flooded, NL_INVALID);
  int queued = 0;
  char buffer[8];
  while (nlRead(flooded, buffer, sizeof(buffer)) > 0) ++queued;
  EXPECT_GT(queued, 0);
  EXPECT_LE(queued, kNlMaxQueuedDatagrams);
}

TEST_F(DatagramServer, DatagramLongerThanTheBufferIsCut) {
  NLsocket client = connectedClient();
  NLsocket accepted = acceptWithin(listener);
  nlWrite(client, "0123456789", 10);
  char buffer[4];
  NLint n = 0;
  for (int i = 0; i < 1000 && n == 0; ++i, nlThreadSleep(1)) n = nlRead(accepted, buffer, sizeof(buffer));
  EXPECT_EQ(n, 4);
  EXPECT_EQ(std::string(buffer, 4), "0123");
}

TEST(NlLayer, MisuseIsAnsweredWithErrors) {
  ASSERT_TRUE(nlInit());
  NLsocket plain = nlOpen(0, NL_UNRELIABLE);
  char buffer[8];
  EXPECT_EQ(nlAcceptConnection(plain), NL_INVALID);
  EXPECT_EQ(nlGetError(), NL_NOT_LISTEN);
  EXPECT_EQ(nlRead(9999, buffer, 8), NL_INVALID);
  EXPECT_EQ(nlGetError(), NL_INVALID_SOCKET);
  EXPECT_EQ(nlOpen(0, 99), NL_INVALID);
  EXPECT_EQ(nlOpen(70000, NL_UNRELIABLE), NL_INVALID);
  NLaddress nowhere;
  EXPECT_FALSE(nlConnect(plain, &nowhere));
  EXPECT_FALSE(nlGetAddrFromName("no-such-host.invalid", &nowhere));
  nlShutdown();
  EXPECT_EQ(nlOpen(0, NL_UNRELIABLE), NL_INVALID);
  EXPECT_EQ(nlGetError(), NL_NO_NETWORK);
}

TEST(NlLayer, AddressText) {
  NLaddress address;
  ASSERT_TRUE(nlGetAddrFromName("10.1.255.7", &address));
  nlSetAddrPort(&address, 27013);
  char text[kNlAddressTextSize];
  EXPECT_STREQ(nlAddrToString(&address, text), "10.1.255.7:27013");
  NLaddress all[8];
  NLint count = nlGetAllLocalAddr(all, 8, 27013);
  for (NLint i = 0; i < count; ++i) {
    EXPECT_NE(all[i].host, 0x7F000001u);
    EXPECT_EQ(all[i].port, 27013);
  }
}

TEST(NlLayer, StreamReportsTheServersCloseAndItsSilence) {
  int server = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&at), sizeof(at)), 0);
  socklen_t size = sizeof(at);
  getsockname(server, reinterpret_cast<sockaddr*>(&at), &size);
  listen(server, 4);
  NLaddress address;
  nlGetAddrFromName("127.0.0.1", &address);
  nlSetAddrPort(&address, ntohs(at.sin_port));

  ASSERT_TRUE(nlInit());
  nlEnable(NL_BLOCKING_IO);
  NLsocket silent = nlOpen(0, NL_RELIABLE);
  NLsocket closing = nlOpen(0, NL_RELIABLE);
  nlDisable(NL_BLOCKING_IO);
  ASSERT_TRUE(nlConnect(silent, &address));
  int silentPeer = accept(server, nullptr, nullptr);
  ASSERT_TRUE(nlConnect(closing, &address));
  int closingPeer = accept(server, nullptr, nullptr);
  send(closingPeer, "bye", 3, 0);
  close(closingPeer);

  char buffer[16];
  EXPECT_EQ(nlRead(closing, buffer, sizeof(buffer)), 3);
  EXPECT_EQ(nlRead(closing, buffer, sizeof(buffer)), NL_INVALID);
  EXPECT_EQ(nlGetError(), NL_MESSAGE_END);

  nlSetReadTimeout(silent, 50);
  EXPECT_EQ(nlRead(silent, buffer, sizeof(buffer)), NL_INVALID);
  EXPECT_EQ(nlGetError(), NL_TIMED_OUT);
  close(silentPeer);
  close(server);
  nlShutdown();
}

TEST_F(DatagramServer, PollWithASmallTablePassesNoReadySocketOver) {
  NLint group = nlGroupCreate();
  std::vector<NLsocket> clients;
  for (int i = 0; i < 3; ++i) {
    clients.push_back(connectedClient());
    NLsocket accepted = acceptWithin(listener);
    ASSERT_NE(accepted, NL_INVALID);
    nlGroupAddSocket(group, accepted);
  }
  for (NLsocket client : clients) nlWrite(client, "x", 1);
  nlThreadSleep(20);
  std::set<NLsocket> seen;
  NLsocket ready[2];
  for (int poll = 0; poll < 2; ++poll) {
    NLint count = nlPollGroup(group, NL_READ_STATUS, ready, 2, 0);
    ASSERT_EQ(count, 2);
    seen.insert(ready, ready + count);  // nothing is read: all three stay ready
  }
  EXPECT_EQ(seen.size(), 3u);
}
