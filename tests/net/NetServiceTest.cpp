// The message service in one process: a host (and, where needed, a client service beside it) driven
// through the commands, on loopback ports of its own per test.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "net/NetCommands.h"
#include "net/NetService.h"
#include "runtime/Services.h"

namespace {

std::string str(const RuntimeString& s) { return s.cStr(); }

// Polls cmdNetGetMessage for up to a second.
std::string messageWithin(const char* id) {
  for (int i = 0; i < 1000; ++i) {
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
  // A datagram the layer hands on as data.
  void sendData(const std::string& bytes) { send("D" + bytes); }

 private:
  int fd;
  sockaddr_in to{};
};

std::string recordBytes(uint8_t kind, int32_t length, int32_t to, int32_t from, const char* magic = "ZRKN") {
  NetRecord record = makeRecord(kind, to, from);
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
    ASSERT_EQ(cmdNetHost(port), 1.0);  // also shows that serving again on the same port works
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
