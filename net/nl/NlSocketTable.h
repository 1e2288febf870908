// Inside the socket layer (not for its users, who include Nl.h): the socket table and the state of
// one socket, the per-thread error slot, and the operations the layer's files call in each other.
//
// The layer's files, one idea each:
//   NlSocketTable.cpp       the table, set-up and shutdown, opening and closing, the per-socket
//                           settings, and the public calls that dispatch on the socket's type
//   NlStreamSockets.cpp     TCP stream sockets: bounded connect, reads, writes
//   NlDatagramLink.cpp      one end of an emulated datagram connection: sequence numbers,
//                           acknowledgements, resends, keep-alives, the link time limit, and a
//                           connected client's reads and every datagram end's writes
//   NlDatagramListener.cpp  a listening datagram socket: admitting connections, sorting datagrams
//                           into their queues, giving connections up, the queue caps
//   NlDatagramWire.cpp      the UDP under the datagram connections (a page has web/ instead)
//   NlGroups.cpp            socket groups (every platform)
//   NlGroupPoll.cpp         polling a group on the desktop
//   NlWebSocketGate.cpp     a listener's WebSocket side: peers of pages, carrying datagrams
//
// One mutex (Layer::mutex) guards the table, the groups and every connection's queue; every
// function declared here expects the caller to hold it, except the stream reads and writes, which
// wait outside it holding a reference that keeps their descriptor open.
#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "net/nl/Nl.h"
#include "net/nl/NlWebSocketGate.h"

namespace nlsockets {

using SteadyClock = std::chrono::steady_clock;

// The one-byte tags in front of every datagram (see Nl.h).
inline constexpr uint8_t kTagHello = 'C';
inline constexpr uint8_t kTagData = 'D';
inline constexpr uint8_t kTagKeepAlive = 'K';
inline constexpr uint8_t kTagGoodbye = 'X';
inline constexpr uint8_t kTagSequenced = 'S';
inline constexpr uint8_t kTagAck = 'A';
// Tag and sequence number in front of a sequenced datagram's data, and of an acknowledgement.
inline constexpr ssize_t kSequencedHeader = 5;
// What a queued datagram costs beyond its bytes, so that floods of tiny datagrams count too.
inline constexpr size_t kQueuedDatagramOverhead = 64;
// How long unacknowledged data waits before its first resend.
inline constexpr std::chrono::milliseconds kFirstRetransmit{200};

enum class Role { plain, listener, accepted, connected };

struct SocketState {
  SocketState() = default;
  SocketState(const SocketState&) = delete;
  SocketState& operator=(const SocketState&) = delete;
  ~SocketState();

  NLint type = NL_UNRELIABLE;
  Role role = Role::plain;
  int fd = -1;  // -1 for an accepted datagram connection, which uses its listener's descriptor
  bool blocking = false;
  int readTimeoutMillis = 0;
  int connectTimeoutMillis = 0;
  // Datagram sockets (a listener's values are inherited by its connections).
  int linkTimeoutMillis = kNlPeerTimeoutMillis;
  int maxDatagram = kNlMaxDatagram;

  // Listening datagram socket: its connections by peer key, and those not yet handed out.
  std::unordered_map<uint64_t, NLsocket> connections;
  std::deque<NLsocket> pendingAccepts;  // never more than connections holds
  SteadyClock::time_point lastSweep;
  // A listener's WebSocket side (nlListenWebSocket), when it has one; for an accepted connection,
  // the side its peer came through (null for a UDP peer).
  std::shared_ptr<WebSocketGate> web;

  // Accepted datagram connection.
  NLsocket listener = NL_INVALID;
  uint64_t peerKey = 0;
  sockaddr_in peer{};  // a UDP peer's address; a WebSocket peer is reached through web instead
  std::deque<std::vector<uint8_t>> queue;
  size_t queuedBytes = 0;
  bool pinned = false;
  bool handedOut = false;  // nlAcceptConnection gave it to the owner, who must close it

  // Accepted and connected datagram sockets: the state of the emulated connection.
  bool gone = false;
  bool heardPeer = false;
  SteadyClock::time_point lastHeard;
  SteadyClock::time_point lastSent;
  SteadyClock::time_point dropUntil;  // test seam: the link is down until then

  // Reliable delivery: data sent and not yet acknowledged, oldest first, and the sequence numbers
  // of the next datagram to send and to take.
  struct Unacknowledged {
    uint32_t sequence;
    std::vector<uint8_t> datagram;  // as sent: tag, sequence number, data
    SteadyClock::time_point sentAt;
  };
  std::deque<Unacknowledged> unacknowledged;
  size_t unacknowledgedBytes = 0;
  uint32_t sendNext = 0;
  uint32_t receiveNext = 0;
  bool ackDue = false;
  // Since when the other end owes an acknowledgement: when data was sent with none outstanding, or
  // the last acknowledgement that took some.
  SteadyClock::time_point ackAwaitedSince;
  std::chrono::milliseconds retransmitAfter = kFirstRetransmit;
};

using SocketRef = std::shared_ptr<SocketState>;

// A socket group. Polling starts where the last poll that filled its table stopped, so that with
// more ready sockets than the caller's table holds none is passed over for long.
struct Group {
  std::vector<NLsocket> members;
  size_t nextStart = 0;
};

struct Layer {
  std::mutex mutex;
  bool ready = false;
  bool blockingIo = false;
  std::map<NLsocket, SocketRef> sockets;
  NLsocket nextSocket = 1;
  std::map<NLint, Group> groups;
  NLint nextGroup = 1;
  size_t queuedBytes = 0;  // in every connection's queue, received and unacknowledged
};

// The one layer of the process. Never destroyed: a worker thread may still be inside the layer
// while the process exits.
Layer& layer();

// The per-thread error slot that nlGetError reads.
void setError(NLint error);

// Records error for this thread and answers result.
template <typename T>
T fail(NLint error, T result) {
  setError(error);
  return result;
}

SocketRef findSocket(Layer& l, NLsocket socket);
// Takes socket out of the table and its groups, telling a datagram peer goodbye first.
void closeConnection(Layer& l, NLsocket socket);

// Stream sockets (NlStreamSockets.cpp). The reads and writes run without the lock.
bool connectStream(int fd, const sockaddr_in& to, int timeoutMillis);
NLint readStream(const SocketRef& s, void* buffer, NLint size);
NLint writeStream(const SocketRef& s, const void* buffer, NLint size);

// The wire under a datagram end: UDP on the desktop (NlDatagramWire.cpp), a WebSocket to the host
// in a browser page (web/NlWebSocketWire.cpp). fd is the end's descriptor or WebSocket handle.
// Sends one datagram (tag, then bytes) to to, or to the connected peer when to is null.
bool sendTagged(int fd, uint8_t tag, const void* data, size_t size, const sockaddr_in* to);
// Connects a plain datagram socket's wire to its server (a page opens its WebSocket here).
bool connectWire(SocketState& s, const sockaddr_in& to);
// One datagram that arrived on a connected end, cut to size; its whole length (as recv with
// MSG_TRUNC), or -1 with errno EAGAIN when none waits and ECONNREFUSED once the server's end closed.
ssize_t receiveOnWire(int fd, void* buffer, size_t size);

// One end of a datagram connection (NlDatagramLink.cpp).
bool linkDown(const SocketState& s, SteadyClock::time_point now);
// Sends on the client's own descriptor, or on the listener's to the peer; nothing leaves while the
// test seam holds the link down.
bool sendOnLink(const SocketState& s, int fd, uint8_t tag, const void* data, size_t size);
// Takes cost off the layer's count of queued bytes, which must hold it.
void releaseQueuedBytes(Layer& l, size_t cost);
// Forgets what this end sent and the other has not acknowledged, and its cost.
void dropUnacknowledged(Layer& l, SocketState& s);
// Sends data as the next sequenced datagram and keeps it until the other end acknowledges it.
NLint sendSequenced(Layer& l, SocketState& s, int fd, const void* data, NLint size);
// The other end has taken everything before next.
void takeAck(Layer& l, SocketState& s, uint32_t next);
void sendAck(SocketState& s, int fd, SteadyClock::time_point now);
// Sends the oldest unacknowledged datagrams again when they are due.
void retransmit(SocketState& s, int fd, SteadyClock::time_point now);
std::chrono::milliseconds keepAliveInterval(int linkTimeoutMillis);
// Whether the other end has been silent, or has acknowledged nothing that waits, past the link time
// limit.
bool linkTimedOut(const SocketState& s, SteadyClock::time_point now);
uint32_t getSequence(const uint8_t* in);
// Connects a datagram socket to its server and says hello.
bool connectDatagram(SocketState& s, const sockaddr_in& to);
// One data datagram of a connected client socket, 0 when none waits.
NLint readConnectedDatagram(Layer& l, SocketState& s, void* buffer, NLint size);
// A write on a connected or accepted datagram socket.
NLint writeDatagram(Layer& l, SocketState& s, const void* buffer, NLint size);

// A listening datagram socket and its connections (NlDatagramListener.cpp).
// Moves waiting datagrams into their connections' queues; false when reading the socket failed.
bool pumpListener(Layer& l, NLsocket listenerId, SocketState& listener);
bool pumpListenerOf(Layer& l, SocketState& connection);
// One queued datagram of an accepted connection, 0 when none waits.
NLint readAcceptedDatagram(Layer& l, SocketState& s, void* buffer, NLint size);
// What closing a datagram socket of any role does to its peer, its listener or its connections.
void closeDatagramEnd(Layer& l, NLsocket socket, SocketState& s);

// Socket groups (NlGroups.cpp).
void removeFromGroups(Layer& l, NLsocket socket);

}  // namespace nlsockets
