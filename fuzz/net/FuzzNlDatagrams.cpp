// The socket layer's datagram reader, fed datagrams from the fuzzer over loopback: a listening
// socket with two senders that said hello (one of them pinned, as a joined client is) and a stranger,
// and a connected client whose server is a plain socket of the fuzzer's. Whatever arrives, the
// layer must stay inside its buffers, hand out no more than was asked, and keep its queues within
// their caps.
//
// Input: a sequence of chunks. A chunk starts with a control byte and a 16-bit little-endian size
// (cut to 2100 bytes, so that a run stays quick). Control bits 0-1 pick the sender: 0 and 1 the
// listener's two connections, 2 the stranger, 3 the client's server. Bit 2 reads everything that
// waits after the chunk; bit 3 closes the pinned connection; bit 4 shrinks the listener's datagram
// limit to a record's size.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "net/nl/Nl.h"
#include "runtime/ByteReader.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

class Raw {
 public:
  Raw() : fd(socket(AF_INET, SOCK_DGRAM, 0)) {
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&self), sizeof(self));
  }
  ~Raw() { close(fd); }
  uint16_t port() const {
    sockaddr_in bound{};
    socklen_t size = sizeof(bound);
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size);
    return ntohs(bound.sin_port);
  }
  void sendTo(uint16_t port, const uint8_t* data, size_t size) const {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    sendto(fd, data, size, 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
  }
  int fd;
};

// Reads a socket dry; every read must fit the buffer.
void drain(NLsocket socket) {
  static std::vector<uint8_t> buffer(3000);
  for (int i = 0; i < 4096; ++i) {
    NLint n = nlRead(socket, buffer.data(), 2100);
    check(n <= 2100);
    if (n <= 0) return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nlInit();
  NLsocket listener = nlOpen(0, NL_UNRELIABLE);
  if (listener == NL_INVALID || !nlListen(listener)) return 0;
  NLaddress address;
  nlGetLocalAddr(listener, &address);
  Raw first, second, stranger, server;
  const uint8_t hello = 'C';
  first.sendTo(address.port, &hello, 1);
  second.sendTo(address.port, &hello, 1);
  NLsocket connections[2] = {NL_INVALID, NL_INVALID};
  for (int i = 0; i < 1000 && connections[1] == NL_INVALID; ++i) {
    NLsocket accepted = nlAcceptConnection(listener);
    if (accepted == NL_INVALID) continue;
    connections[connections[0] == NL_INVALID ? 0 : 1] = accepted;
  }
  if (connections[0] != NL_INVALID) nlPinConnection(connections[0]);
  NLsocket client = nlOpen(0, NL_UNRELIABLE);
  NLaddress serverAddress{INADDR_LOOPBACK, server.port(), true};
  nlConnect(client, &serverAddress);
  NLaddress clientAddress;
  nlGetLocalAddr(client, &clientAddress);

  size_t at = 0;
  while (at + 3 <= size) {
    uint8_t control = data[at];
    size_t chunk = std::min<size_t>(ByteReader::littleAt(data + at + 1, 2), 2100);
    at += 3;
    chunk = std::min(chunk, size - at);
    const uint8_t* bytes = data + at;
    at += chunk;
    switch (control & 3) {
      case 0:
        first.sendTo(address.port, bytes, chunk);
        break;
      case 1:
        second.sendTo(address.port, bytes, chunk);
        break;
      case 2:
        stranger.sendTo(address.port, bytes, chunk);
        break;
      default:
        server.sendTo(clientAddress.port, bytes, chunk);
        break;
    }
    if (control & 4) {
      nlAcceptConnection(listener);
      for (NLsocket c : connections) {
        if (c != NL_INVALID) drain(c);
      }
      drain(client);
    }
    if ((control & 8) && connections[0] != NL_INVALID) {
      nlClose(connections[0]);
      connections[0] = NL_INVALID;
    }
    if (control & 16) nlSetMaxDatagram(listener, 2068);
    check(nlQueuedBytes() <= kNlMaxQueuedBytesTotal);
  }
  for (NLsocket accepted; (accepted = nlAcceptConnection(listener)) != NL_INVALID;) drain(accepted);
  for (NLsocket c : connections) {
    if (c != NL_INVALID) drain(c);
  }
  drain(client);
  nlShutdown();
  check(nlQueuedBytes() == 0);
  return 0;
}
