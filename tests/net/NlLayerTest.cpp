// The socket layer's emulated datagram connections and its stream sockets, on loopback.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "net/nl/Nl.h"

namespace {

// A plain UDP socket, outside the layer, for sending whatever a test likes to a layer socket.
class RawUdp {
 public:
  // The socket stays unbound until its first sendto, when the system gives it a port of its own,
  // so every RawUdp looks to the layer like a separate peer address.
  RawUdp() : fd(socket(AF_INET, SOCK_DGRAM, 0)) {}
  ~RawUdp() { close(fd); }
  // The result of sendto is not checked, so a send that fails only shows later as a missing
  // connection or datagram.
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
  // A thousand one-millisecond sleeps give about a second, or more if sleeps overrun; callers
  // assert against the NL_INVALID returned on timeout.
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
    // The loop relies on nlRead returning 0 when nothing waits, a length when a datagram came, and
    // a negative value on an error, whose code goes into the returned text.
    NLint n = nlRead(socket, buffer, sizeof(buffer));
    if (n > 0) return std::string(buffer, n);
    if (n < 0) return "<error " + std::to_string(nlGetError()) + ">";
    nlThreadSleep(1);
  }
  return "<nothing>";
}

// Each test gets a freshly initialised layer and a listener on a port the system picks, read back
// into address so clients can connect to it; gtest runs TearDown's nlShutdown even after a SetUp
// assertion fails.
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

  // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
  // returning void.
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
  // Accepts hand out connections in the order the clients connected, which is what lets the test
  // pair first with anna and second with bert.
  NLsocket first = acceptWithin(listener);
  NLsocket second = acceptWithin(listener);
  ASSERT_NE(first, NL_INVALID);
  ASSERT_NE(second, NL_INVALID);
  EXPECT_NE(first, second);
  // A third accept finds nothing, and that empty result is not an error: the error code stays
  // NL_NO_ERROR.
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
  // A listener has no single peer, so asking for its remote address fails.
  EXPECT_FALSE(nlGetRemoteAddr(listener, &annaRemote));

  ASSERT_EQ(nlWrite(anna, "from anna", 9), 9);
  ASSERT_EQ(nlWrite(bert, "from bert", 9), 9);
  EXPECT_EQ(readWithin(first), "from anna");
  EXPECT_EQ(readWithin(second), "from bert");

  ASSERT_EQ(nlWrite(second, "to bert", 7), 7);
  EXPECT_EQ(readWithin(bert), "to bert");
  char buffer[16];
  // 0 means nothing is waiting for anna: the reply went only to the connection it was written on.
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
  // Once the goodbye has been read, writes on the connection fail and keep reporting the
  // disconnect.
  EXPECT_EQ(nlWrite(accepted, "x", 1), NL_INVALID);
  EXPECT_EQ(nlGetError(), NL_SOCK_DISCONNECT);
}

TEST_F(DatagramServer, SilentClientIsGivenUpAndActiveOneKept) {
  // The limit is set on the listener; the test expects the connections it accepts to be given up
  // after 300 ms of silence.
  ASSERT_TRUE(nlSetLinkTimeout(listener, 300));
  RawUdp silent;
  // The silent peer says hello first, so it is the first connection accepted.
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
  // Only a disconnect can make a socket ready here, since no data is sent; the five-second cap
  // stops the loop if nobody is ever given up.
  while (count == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
    char buffer[8];
    nlRead(active, buffer, sizeof(buffer));  // what a worker pass does: keeps the client alive
    count = nlPollGroup(group, NL_READ_STATUS, ready, 4, 10);
  }
  auto waited = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(count, 1);
  EXPECT_EQ(ready[0], first);
  // 250 rather than 300 allows 50 ms of timing slack while still showing the peer was not given up
  // early.
  EXPECT_GE(waited, std::chrono::milliseconds(250));
  EXPECT_EQ(readWithin(first), "<error " + std::to_string(NL_SOCK_DISCONNECT) + ">");
  // ready is reused as a four-byte read buffer; 0 shows the active connection is still there with
  // nothing waiting.
  EXPECT_EQ(nlRead(second, ready, 4), 0);
}

TEST_F(DatagramServer, StrangersDatagramsWithoutATagMakeNoConnection) {
  RawUdp stranger;
  for (const std::string& junk : {std::string(), std::string("ZRKN"), std::string("X"), std::string("?abc")}) {
    stranger.sendTo(address.port, junk);
  }
  // Only a hello makes a connection; data from a stranger is answered with a goodbye.
  stranger.sendTo(address.port, "Dhello");
  // Gives the datagrams time to reach the listener's system buffer before the accept reads it.
  nlThreadSleep(20);
  EXPECT_EQ(nlAcceptConnection(listener), NL_INVALID);
  char answer[8] = {};
  // Exactly one one-byte datagram waits for the stranger, and MSG_DONTWAIT keeps the check from
  // blocking if there is none.
  EXPECT_EQ(recv(stranger.fd, answer, sizeof(answer), MSG_DONTWAIT), 1);
  EXPECT_EQ(answer[0], 'X');
  stranger.sendTo(address.port, "C");
  stranger.sendTo(address.port, "Dhello");
  NLsocket accepted = acceptWithin(listener);
  ASSERT_NE(accepted, NL_INVALID);
  // The tag byte is stripped: the hello's data arrives as the five bytes after it.
  EXPECT_EQ(readWithin(accepted), "hello");
}

// With N for kNlMaxConnections, N + 21 hellos arrive in all; the pinned one holds a slot, so only
// N - 1 of the N + 20 newcomers fit and the 21 oldest, senders 0 to 20, are given up.
TEST_F(DatagramServer, FullTableGivesTheOldestUnpinnedConnectionUp) {
  RawUdp kept;
  kept.sendTo(address.port, "C");
  NLsocket pinned = acceptWithin(listener);
  ASSERT_TRUE(nlPinConnection(pinned));
  std::vector<std::unique_ptr<RawUdp>> senders;
  std::vector<NLsocket> accepted;
  for (int i = 0; i < kNlMaxConnections + 20; ++i) {
    senders.push_back(std::make_unique<RawUdp>());
    senders.back()->sendTo(address.port, "C");
    if (i % 64 == 0) nlThreadSleep(5);
  }
  nlThreadSleep(50);
  // Takes every connection that is waiting, in arrival order, so accepted[i] pairs with senders[i
  // + 21].
  for (NLsocket s; (s = nlAcceptConnection(listener)) != NL_INVALID;) accepted.push_back(s);
  // The table stays full: the first 21 newcomers' connections were given up before they were taken,
  // so they are never handed out; the pinned one is kept.
  ASSERT_EQ(accepted.size(), static_cast<size_t>(kNlMaxConnections - 1));
  char buffer[8];
  for (size_t i = 0; i < accepted.size(); ++i) {
    EXPECT_EQ(nlRead(accepted[i], buffer, sizeof(buffer)), 0) << i;
    NLaddress remote, sender;
    ASSERT_TRUE(nlGetRemoteAddr(accepted[i], &remote));
    sockaddr_in bound{};
    socklen_t size = sizeof(bound);
    // getsockname reads the port the system gave each sender on its first send.
    getsockname(senders[i + 21]->fd, reinterpret_cast<sockaddr*>(&bound), &size);
    sender.port = ntohs(bound.sin_port);
    EXPECT_EQ(remote.port, sender.port) << i;
  }
  EXPECT_EQ(nlRead(pinned, buffer, sizeof(buffer)), 0);
  // A given-up peer is told.
  EXPECT_EQ(recv(senders[0]->fd, buffer, sizeof(buffer), MSG_DONTWAIT), 1);
  EXPECT_EQ(buffer[0], 'X');
}

TEST_F(DatagramServer, QueuesAreBoundedAndPinnedConnectionsGetMore) {
  RawUdp plain, pinned;
  plain.sendTo(address.port, "C");
  NLsocket plainConnection = acceptWithin(listener);
  pinned.sendTo(address.port, "C");
  NLsocket pinnedConnection = acceptWithin(listener);
  ASSERT_TRUE(nlPinConnection(pinnedConnection));
  // Each datagram carries 1000 payload bytes behind its tag, 200 per sender.
  const std::string datagram = "D" + std::string(1000, 'x');
  for (int i = 0; i < 200; ++i) {
    plain.sendTo(address.port, datagram);
    pinned.sendTo(address.port, datagram);
    if (i % 32 == 0) nlAcceptConnection(listener);  // keeps the system buffer drained
  }
  nlThreadSleep(20);
  nlAcceptConnection(listener);
  // However the two shares were filled, the total held never exceeds both caps together.
  EXPECT_LE(nlQueuedBytes(), kNlMaxQueuedBytesUnpinned + kNlMaxQueuedBytesPinned);
  auto drain = [](NLsocket socket) {
    size_t bytes = 0;
    char buffer[2048];
    for (NLint n; (n = nlRead(socket, buffer, sizeof(buffer))) > 0;) bytes += static_cast<size_t>(n);
    return bytes;
  };
  size_t plainBytes = drain(plainConnection);
  size_t pinnedBytes = drain(pinnedConnection);
  EXPECT_GT(plainBytes, 0u);
  EXPECT_LE(plainBytes, kNlMaxQueuedBytesUnpinned);
  // The pinned connection got every payload byte, which the test can only pass if its share holds
  // at least 200,000 bytes.
  EXPECT_EQ(pinnedBytes, 200u * 1000u);
  // Reading drained the queues completely, so the layer's byte count returns to 0.
  EXPECT_EQ(nlQueuedBytes(), 0u);
}

TEST_F(DatagramServer, AllQueuesTogetherAreCapped) {
  // More pinned senders than the total leaves room for, each filling its own share.
  const size_t senders = kNlMaxQueuedBytesTotal / kNlMaxQueuedBytesPinned + 8;
  std::vector<std::unique_ptr<RawUdp>> raw;
  for (size_t i = 0; i < senders; ++i) {
    raw.push_back(std::make_unique<RawUdp>());
    raw.back()->sendTo(address.port, "C");
    // Each hello is accepted and pinned before the next sender says hello, so every sender has a
    // pinned connection.
    NLsocket accepted = acceptWithin(listener);
    ASSERT_NE(accepted, NL_INVALID);
    ASSERT_TRUE(nlPinConnection(accepted));
  }
  const std::string datagram = "D" + std::string(2000, 'x');
  // Enough 2001-byte datagrams for each sender to overflow its own share by about eight datagrams.
  const size_t perSender = kNlMaxQueuedBytesPinned / datagram.size() + 8;
  for (size_t k = 0; k < perSender; ++k) {
    for (auto& sender : raw) sender->sendTo(address.port, datagram);
    nlAcceptConnection(listener);  // keeps the system buffer drained
  }
  nlAcceptConnection(listener);
  EXPECT_LE(nlQueuedBytes(), kNlMaxQueuedBytesTotal);
  // The lower bound shows the cap is filled to within 64 KiB, not enforced by dropping far more
  // than needed.
  EXPECT_GT(nlQueuedBytes(), kNlMaxQueuedBytesTotal - 64 * 1024);
}

TEST_F(DatagramServer, DatagramsOverTheLimitAreDroppedUnread) {
  // The limit is set on the listener; the connection accepted afterwards is expected to follow it.
  ASSERT_TRUE(nlSetMaxDatagram(listener, 100));
  RawUdp sender;
  sender.sendTo(address.port, "C");
  NLsocket accepted = acceptWithin(listener);
  sender.sendTo(address.port, "D" + std::string(101, 'a'));
  sender.sendTo(address.port, "D" + std::string(60000, 'b'));
  // The limit counts bytes after the tag: 100 payload bytes pass, 101 do not.
  sender.sendTo(address.port, "D" + std::string(100, 'c'));
  EXPECT_EQ(readWithin(accepted), std::string(100, 'c'));
  char buffer[8];
  // Nothing remains after the 100-byte datagram, so the two oversized ones were dropped rather
  // than cut to size.
  EXPECT_EQ(nlRead(accepted, buffer, sizeof(buffer)), 0);

  // Without a limit of its own a socket takes the largest datagram the system carries, whatever
  // its tag, without reading past its buffer.
  NLsocket open = nlOpen(0, NL_UNRELIABLE);
  ASSERT_TRUE(nlListen(open));
  NLaddress openAddress;
  ASSERT_TRUE(nlGetLocalAddr(open, &openAddress));
  sender.sendTo(openAddress.port, "C");
  NLsocket largest = acceptWithin(open);
  ASSERT_NE(largest, NL_INVALID);
  ASSERT_TRUE(nlPinConnection(largest));  // room for datagrams of that size
  constexpr size_t kLargestUdp = 65507;
  for (char tag : {'D', 'S', 'A', 'K'})
    sender.sendTo(openAddress.port, std::string(1, tag) + std::string(kLargestUdp - 1, 0));
  sender.sendTo(openAddress.port, "D" + std::string(kNlMaxDatagram, 'd'));
  std::vector<char> big(kLargestUdp);
  NLint n = 0;
  // The buffer is the largest UDP payload, so the buffer is never what limits n; the loop waits up
  // to about a second for a datagram.
  for (int i = 0; i < 1000 && n == 0; ++i, nlThreadSleep(1)) n = nlRead(largest, big.data(), kLargestUdp);
  EXPECT_EQ(n, kNlMaxDatagram);
}

TEST_F(DatagramServer, ClientLearnsThatItsServerIsGone) {
  char buffer[8];
  {
    SCOPED_TRACE("the server gives the client up and says so");
    NLsocket client = connectedClient();
    NLsocket accepted = acceptWithin(listener);
    // Closing the accepted side is what sends the goodbye the client then reads.
    ASSERT_TRUE(nlClose(accepted));
    EXPECT_EQ(readWithin(client), "<error " + std::to_string(NL_SOCK_DISCONNECT) + ">");
    EXPECT_EQ(nlWrite(client, "x", 1), NL_INVALID);
    EXPECT_EQ(nlGetError(), NL_SOCK_DISCONNECT);
  }
  {
    SCOPED_TRACE("the server stays silent past the client's limit");
    NLsocket client = connectedClient();
    // The limit is set on the client alone; the listener's accepted side is never taken or pumped.
    ASSERT_TRUE(nlSetLinkTimeout(client, 100));
    nlThreadSleep(50);
    EXPECT_EQ(nlRead(client, buffer, sizeof(buffer)), 0);  // the server's keep-alive may be late
    nlThreadSleep(200);                                    // nobody pumps the listener: the client hears nothing
    EXPECT_EQ(nlRead(client, buffer, sizeof(buffer)), NL_INVALID);
    EXPECT_EQ(nlGetError(), NL_SOCK_DISCONNECT);
    EXPECT_EQ(nlWrite(client, "x", 1), NL_INVALID);
  }
  {
    SCOPED_TRACE("the server's port is closed");
    NLsocket other = nlOpen(0, NL_UNRELIABLE);
    ASSERT_TRUE(nlListen(other));
    NLaddress otherAddress;
    ASSERT_TRUE(nlGetLocalAddr(other, &otherAddress));
    NLsocket client = nlOpen(0, NL_UNRELIABLE);
    ASSERT_TRUE(nlConnect(client, &otherAddress));
    ASSERT_TRUE(nlClose(other));
    // The write's result is not checked; what the scenario tests is that the following read
    // reports the disconnect.
    nlWrite(client, "x", 1);
    EXPECT_EQ(readWithin(client), "<error " + std::to_string(NL_SOCK_DISCONNECT) + ">");
    EXPECT_EQ(nlWrite(client, "x", 1), NL_INVALID);
  }
}

TEST_F(DatagramServer, DatagramLongerThanTheBufferIsCut) {
  NLsocket client = connectedClient();
  NLsocket accepted = acceptWithin(listener);
  nlWrite(client, "0123456789", 10);
  char buffer[4];
  NLint n = 0;
  for (int i = 0; i < 1000 && n == 0; ++i, nlThreadSleep(1)) n = nlRead(accepted, buffer, sizeof(buffer));
  // The read returns the buffer's size, not the datagram's 10 bytes, and keeps the leading bytes.
  EXPECT_EQ(n, 4);
  EXPECT_EQ(std::string(buffer, 4), "0123");
}

TEST(NlLayer, MisuseIsAnsweredWithErrors) {
  ASSERT_TRUE(nlInit());
  NLsocket plain = nlOpen(0, NL_UNRELIABLE);
  char buffer[8];
  // A socket that never called nlListen cannot accept.
  EXPECT_EQ(nlAcceptConnection(plain), NL_INVALID);
  EXPECT_EQ(nlGetError(), NL_NOT_LISTEN);
  // 9999 is not a socket the layer opened.
  EXPECT_EQ(nlRead(9999, buffer, 8), NL_INVALID);
  EXPECT_EQ(nlGetError(), NL_INVALID_SOCKET);
  EXPECT_EQ(nlOpen(0, 99), NL_INVALID);
  // 70000 does not fit in a 16-bit port.
  EXPECT_EQ(nlOpen(70000, NL_UNRELIABLE), NL_INVALID);
  NLaddress nowhere;
  EXPECT_FALSE(nlConnect(plain, &nowhere));
  // The .invalid domain is reserved and never resolves.
  EXPECT_FALSE(nlGetAddrFromName("no-such-host.invalid", &nowhere));
  nlShutdown();
  // After nlShutdown every open fails with NL_NO_NETWORK until the layer is initialised again;
  // plain is never closed before the shutdown.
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
  // A raw TCP server on loopback, bound to port 0 so the system picks a port, which getsockname
  // then reads back.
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
  // Blocking I/O is enabled only around the two opens; the test relies on it applying to the
  // sockets opened while it is on.
  nlEnable(NL_BLOCKING_IO);
  NLsocket silent = nlOpen(0, NL_RELIABLE);
  NLsocket closing = nlOpen(0, NL_RELIABLE);
  nlDisable(NL_BLOCKING_IO);
  ASSERT_TRUE(nlConnect(silent, &address));
  int silentPeer = accept(server, nullptr, nullptr);
  ASSERT_TRUE(nlConnect(closing, &address));
  // Each accept takes the connection just made, so each peer fd pairs with the right layer socket.
  int closingPeer = accept(server, nullptr, nullptr);
  send(closingPeer, "bye", 3, 0);
  close(closingPeer);

  char buffer[16];
  EXPECT_EQ(nlRead(closing, buffer, sizeof(buffer)), 3);
  // After the three bytes, the peer's close is reported as NL_MESSAGE_END rather than a
  // zero-length read.
  EXPECT_EQ(nlRead(closing, buffer, sizeof(buffer)), NL_INVALID);
  EXPECT_EQ(nlGetError(), NL_MESSAGE_END);

  nlSetReadTimeout(silent, 50);
  // With a 50 ms read timeout, a blocking read from a peer that sends nothing fails with
  // NL_TIMED_OUT.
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
  // Each poll fills the two-slot table; over two polls all three ready sockets appear, so a poll
  // does not always start from the same socket.
  for (int poll = 0; poll < 2; ++poll) {
    NLint count = nlPollGroup(group, NL_READ_STATUS, ready, 2, 0);
    ASSERT_EQ(count, 2);
    seen.insert(ready, ready + count);  // nothing is read: all three stay ready
  }
  EXPECT_EQ(seen.size(), 3u);
}

// A peer that says it is there but acknowledges nothing holds sent data only within its own share,
// and is given up after the link time limit although its keep-alives keep coming.
TEST_F(DatagramServer, APeerThatNeverAcknowledgesFillsOnlyItsShareAndIsGivenUp) {
  // 400 ms limit; the later check allows 100 ms slack below it.
  ASSERT_TRUE(nlSetLinkTimeout(listener, 400));
  RawUdp silent;
  silent.sendTo(address.port, "C");
  NLsocket taken = acceptWithin(listener);
  ASSERT_NE(taken, NL_INVALID);
  ASSERT_TRUE(nlPinConnection(taken));
  const std::string datagram(2000, 'x');
  size_t held = 0;
  // The peer never acknowledges, so each write adds to what is held; the ASSERT stops the loop if
  // writes never fail.
  while (nlWrite(taken, datagram.data(), static_cast<NLint>(datagram.size())) != NL_INVALID) {
    held += datagram.size();
    ASSERT_LE(held, kNlMaxQueuedBytesTotal);
  }
  EXPECT_EQ(nlGetError(), NL_LIMIT);
  EXPECT_GT(held, 0u);
  // Writes fail with NL_LIMIT once the unacknowledged bytes would pass their cap, even on a pinned
  // connection.
  EXPECT_LE(held, kNlMaxUnacknowledgedBytes);

  // Another connection's data still goes out and arrives.
  NLsocket client = connectedClient();
  NLsocket other = acceptWithin(listener);
  ASSERT_NE(other, NL_INVALID);
  ASSERT_EQ(nlWrite(other, "still here", 10), 10);
  EXPECT_EQ(readWithin(client), "still here");

  auto start = std::chrono::steady_clock::now();
  char buffer[8];
  NLint read = 0;
  while (read == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) {
    // The silent peer keeps sending what the test's comment calls keep-alives, yet is still given
    // up, so they do not reset its limit.
    silent.sendTo(address.port, "K");
    nlRead(client, buffer, sizeof(buffer));  // keeps the well-behaved client alive
    read = nlRead(taken, buffer, sizeof(buffer));
    nlThreadSleep(20);
  }
  EXPECT_EQ(read, NL_INVALID);
  EXPECT_EQ(nlGetError(), NL_SOCK_DISCONNECT);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  // Once it is given up, less than one datagram stays queued: the unacknowledged data is released.
  EXPECT_LT(nlQueuedBytes(), datagram.size());
}

// Hellos from ever new addresses, faster than the owner accepts: connections given up before the
// owner took them leave the layer, so the sockets held stay within the table's size.
TEST_F(DatagramServer, HellosFromEverNewAddressesLeaveNoSocketsBehind) {
  // Counts sockets already open, the listener among them, so the bounds below measure only what
  // the hellos added.
  const size_t before = nlOpenSockets();
  std::vector<NLsocket> handedOut;
  for (int i = 0; i < 4 * kNlMaxConnections; ++i) {
    // Destroyed at the end of each pass, so the next source gets a different port.
    RawUdp source;  // a new port each time
    source.sendTo(address.port, "C");
    // Accepting only once every 64 hellos lets connections pile up faster than they are taken.
    if (i % 64 == 63) {
      NLsocket taken = nlAcceptConnection(listener);
      if (taken != NL_INVALID) handedOut.push_back(taken);
    }
  }
  nlThreadSleep(20);
  for (int i = 0; i < 8; ++i) nlAcceptConnection(listener);  // takes what still waits
  // Besides connections handed out, the layer holds at most one table's worth of sockets for the
  // flood.
  EXPECT_LE(nlOpenSockets(), before + kNlMaxConnections + handedOut.size());
  // What the owner took stays its own to close, and reads as gone once given up.
  char buffer[8];
  size_t gone = 0;
  for (NLsocket taken : handedOut) {
    // A connection handed out and then given up stays open until its owner closes it, and reads as
    // a disconnect.
    if (nlRead(taken, buffer, sizeof(buffer)) == NL_INVALID && nlGetError() == NL_SOCK_DISCONNECT) ++gone;
    nlClose(taken);
  }
  EXPECT_GT(gone, 0u);
  // After the owner closes what it took, only the table's worth remains.
  EXPECT_LE(nlOpenSockets(), before + kNlMaxConnections);
}
