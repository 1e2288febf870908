// A listening datagram socket (NL_UNRELIABLE after nlListen) and the connections it accepts: one
// connection per client address, made only by a hello; every datagram taken off the socket is sorted
// into its connection's queue; connections are kept alive from this end, and given up when silent
// past the link time limit, when the system reports the client's port closed, or when a full table
// needs room for a newcomer. Connections, queued datagrams and queued bytes are capped.
//
// What comes off the wire is trusted for nothing: a datagram is only a tag and bytes, sorted by its
// sender's address; an unknown tag, an empty datagram or a goodbye from a stranger is dropped.
//
// Not owned here: the reliability of each connection (NlDatagramLink.cpp) and the socket table
// (NlSocketTable.cpp). The caller holds the layer's lock.
#include <arpa/inet.h>
#include <linux/errqueue.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "net/nl/NlSocketTable.h"
#include "runtime/EngineAssert.h"

namespace nlsockets {

namespace {

// Datagrams taken off a listening socket per call, so that a flood cannot stall a caller.
constexpr int kPumpBudget = 2048;
// Goodbyes answered to strangers per call, so that a flood of them costs little sending.
constexpr int kStrangerGoodbyeBudget = 32;
// How often a listening socket looks for connections to keep alive or give up.
constexpr auto kSweepInterval = std::chrono::milliseconds(5);

uint64_t peerKeyOf(const sockaddr_in& address) {
  return (static_cast<uint64_t>(ntohl(address.sin_addr.s_addr)) << 16) | ntohs(address.sin_port);
}

void dropQueue(Layer& l, SocketState& connection) {
  releaseQueuedBytes(l, connection.queuedBytes);
  connection.queuedBytes = 0;
  connection.queue.clear();
}

// Queues a data datagram of a connection, unless its share or the layer's total is spent.
bool enqueue(Layer& l, SocketState& connection, const uint8_t* data, size_t size) {
  size_t cost = size + kQueuedDatagramOverhead;
  size_t share = connection.pinned ? kNlMaxQueuedBytesPinned : kNlMaxQueuedBytesUnpinned;
  if (static_cast<int>(connection.queue.size()) >= kNlMaxQueuedDatagrams || connection.queuedBytes + cost > share ||
      l.queuedBytes + cost > kNlMaxQueuedBytesTotal) {
    return false;
  }
  connection.queue.emplace_back(data, data + size);
  connection.queuedBytes += cost;
  l.queuedBytes += cost;
  ENGINE_ASSERT(connection.queuedBytes <= share && l.queuedBytes <= kNlMaxQueuedBytesTotal, "queues are capped");
  return true;
}

// Tells a peer goodbye; a WebSocket peer's connection then ends once the goodbye is out.
void sayGoodbye(const SocketState& connection, int fd) {
  sendOnLink(connection, fd, kTagGoodbye, nullptr, 0);
  if (connection.web) connection.web->closePeer(connection.peerKey);
}

// Gives a connection up: it reads as gone, and its peer is told so that it need not wait.
void giveUp(Layer& l, const SocketState& listener, SocketState& connection) {
  connection.gone = true;
  dropQueue(l, connection);
  dropUnacknowledged(l, connection);
  sayGoodbye(connection, listener.fd);
}

// The peer's end went away without a goodbye (its port was reported closed, or its WebSocket
// connection ended): the connection is gone at once rather than after the link time limit.
void losePeer(Layer& l, SocketState& listener, uint64_t key) {
  auto known = listener.connections.find(key);
  if (known == listener.connections.end()) return;
  if (SocketRef connection = findSocket(l, known->second); connection && !connection->gone) {
    connection->gone = true;
    dropQueue(l, *connection);
    dropUnacknowledged(l, *connection);
  }
}

// Gives a connection up for a newcomer. One its owner never took leaves every table at once:
// nobody else knows its number, and kept it would cost memory for every hello of a flood.
void evict(Layer& l, SocketState& listener, NLsocket id, const SocketRef& connection) {
  if (connection && !connection->gone) giveUp(l, listener, *connection);
  if (connection && connection->handedOut) return;
  std::erase(listener.pendingAccepts, id);
  l.sockets.erase(id);
}

// A new connection for a hello from an unknown address. A full table first gives up a connection
// that is already gone, else the oldest one its owner has not pinned; null when all are pinned.
SocketRef admitConnection(Layer& l, NLsocket listenerId, SocketState& listener, uint64_t key, const sockaddr_in& from,
                          bool overWeb, SteadyClock::time_point now) {
  if (static_cast<int>(listener.connections.size()) >= kNlMaxConnections) {
    // Socket numbers grow, so the smallest is the oldest.
    auto victim = listener.connections.end();
    SocketRef victimState;
    for (auto it = listener.connections.begin(); it != listener.connections.end(); ++it) {
      SocketRef candidate = findSocket(l, it->second);
      if (!candidate || candidate->gone) {
        victim = it;
        victimState = candidate;
        break;
      }
      if (!candidate->pinned && (!victimState || it->second < victim->second)) {
        victim = it;
        victimState = candidate;
      }
    }
    if (victim == listener.connections.end()) return nullptr;
    NLsocket victimId = victim->second;
    listener.connections.erase(victim);
    evict(l, listener, victimId, victimState);
  }
  auto connection = std::make_shared<SocketState>();
  connection->type = NL_UNRELIABLE;
  connection->role = Role::accepted;
  connection->listener = listenerId;
  connection->peerKey = key;
  connection->peer = from;
  if (overWeb) {
    connection->web = listener.web;
    listener.web->bind(key);
  }
  connection->linkTimeoutMillis = listener.linkTimeoutMillis;
  connection->maxDatagram = listener.maxDatagram;
  connection->lastSent = now;
  NLsocket id = l.nextSocket++;
  l.sockets[id] = connection;
  listener.connections[connection->peerKey] = id;
  listener.pendingAccepts.push_back(id);
  ENGINE_ASSERT(listener.connections.size() <= static_cast<size_t>(kNlMaxConnections) &&
                    listener.pendingAccepts.size() <= listener.connections.size(),
                "a listener's connections and those waiting to be accepted are capped");
  return connection;
}

// Keeps the listener's connections alive from its end and gives up those silent too long.
void sweepConnections(Layer& l, SocketState& listener, SteadyClock::time_point now) {
  if (now - listener.lastSweep < kSweepInterval) return;
  listener.lastSweep = now;
  for (auto& [key, id] : listener.connections) {
    SocketRef connection = findSocket(l, id);
    if (!connection || connection->gone) continue;
    if (linkTimedOut(*connection, now)) {
      giveUp(l, listener, *connection);
      continue;
    }
    retransmit(*connection, listener.fd, now);
    if (now - connection->lastSent >= keepAliveInterval(connection->linkTimeoutMillis)) {
      sendOnLink(*connection, listener.fd, kTagKeepAlive, nullptr, 0);
      connection->lastSent = now;
    }
  }
}

// Reads the listening socket's queue of errors: a client whose port the system reports closed (its
// program ended without a goodbye) is given up at once rather than after the link time limit.
void takeClosedPorts(Layer& l, SocketState& listener) {
  for (int i = 0; i < kPumpBudget; ++i) {
    sockaddr_in offender{};
    alignas(cmsghdr) char control[256];
    char ignored[64];
    iovec part{ignored, sizeof(ignored)};
    msghdr message{};
    message.msg_name = &offender;
    message.msg_namelen = sizeof(offender);
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof(control);
    if (recvmsg(listener.fd, &message, MSG_ERRQUEUE | MSG_DONTWAIT) < 0) return;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
      if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR) continue;
      sock_extended_err error;
      std::memcpy(&error, CMSG_DATA(c), sizeof(error));
      constexpr uint8_t kUnreachable = 3, kPortUnreachable = 3;
      if (error.ee_origin != SO_EE_ORIGIN_ICMP || error.ee_type != kUnreachable || error.ee_code != kPortUnreachable) {
        continue;
      }
      losePeer(l, listener, peerKeyOf(offender));
    }
  }
}

// What one datagram pass of a listener collects: acknowledgements to send at its end, and how many
// strangers were told goodbye.
struct PumpPass {
  SteadyClock::time_point now;
  int goodbyes = 0;
  std::vector<SocketRef> acksDue;
};

// Sorts one datagram from the peer with key (from: its UDP address, or null for a WebSocket peer)
// into its connection: a hello from a new peer makes one; anything else from a peer without a live
// connection is answered with a goodbye.
void takeDatagram(Layer& l, NLsocket listenerId, SocketState& listener, uint64_t key, const sockaddr_in* from,
                  const uint8_t* datagram, ssize_t n, PumpPass& pass) {
  auto readSize = static_cast<ssize_t>(listener.maxDatagram) + kSequencedHeader;
  if (n < 1 || n > readSize) return;
  uint8_t tag = datagram[0];
  if (tag != kTagHello && tag != kTagData && tag != kTagKeepAlive && tag != kTagGoodbye && tag != kTagSequenced &&
      tag != kTagAck) {
    return;
  }
  if ((tag == kTagSequenced || tag == kTagAck) && n < kSequencedHeader) return;
  if (tag == kTagData && n - 1 > listener.maxDatagram) return;
  auto known = listener.connections.find(key);
  SocketRef connection;
  if (known != listener.connections.end()) connection = findSocket(l, known->second);
  if (!connection && tag == kTagHello) {
    connection = admitConnection(l, listenerId, listener, key, from != nullptr ? *from : sockaddr_in{}, from == nullptr,
                                 pass.now);
  }
  if (!connection || connection->gone) {
    if (tag == kTagGoodbye) return;
    if (from == nullptr) {
      listener.web->send(key, kTagGoodbye, nullptr, 0);
      listener.web->closePeer(key);
    } else if (pass.goodbyes++ < kStrangerGoodbyeBudget) {
      sendTagged(listener.fd, kTagGoodbye, nullptr, 0, from);
    }
    return;
  }
  if (linkDown(*connection, pass.now)) return;
  connection->lastHeard = pass.now;
  if (tag == kTagGoodbye) {
    connection->gone = true;
    dropUnacknowledged(l, *connection);
  } else if (tag == kTagData) {
    enqueue(l, *connection, datagram + 1, static_cast<size_t>(n - 1));
  } else if (tag == kTagSequenced) {
    // Only the next one in order is taken; anything else is acknowledged again, so that the
    // sender resends from where this end stands.
    if (getSequence(datagram + 1) == connection->receiveNext &&
        enqueue(l, *connection, datagram + kSequencedHeader, static_cast<size_t>(n - kSequencedHeader))) {
      ++connection->receiveNext;
    }
    if (!connection->ackDue) {
      connection->ackDue = true;
      pass.acksDue.push_back(connection);
    }
  } else if (tag == kTagAck) {
    takeAck(l, *connection, getSequence(datagram + 1));
  }
}

// The listener's WebSocket peers: their datagrams, and the ends of their connections.
void pumpWebSide(Layer& l, NLsocket listenerId, SocketState& listener, PumpPass& pass) {
  static thread_local std::vector<WebSocketGate::Arrival> arrivals;
  static thread_local std::vector<uint64_t> ended;
  arrivals.clear();
  ended.clear();
  listener.web->service(arrivals, ended);
  for (const WebSocketGate::Arrival& a : arrivals) {
    takeDatagram(l, listenerId, listener, a.key, nullptr, a.datagram.data(), static_cast<ssize_t>(a.datagram.size()),
                 pass);
  }
  for (uint64_t key : ended) losePeer(l, listener, key);
}

}  // namespace

// Creates a connection for each hello from a new address, then keeps the listener's connections
// alive or gives them up. A datagram from an address without a live connection is answered with a
// goodbye.
bool pumpListener(Layer& l, NLsocket listenerId, SocketState& listener) {
  static thread_local std::vector<uint8_t> buffer(kNlMaxDatagram + kSequencedHeader);
  PumpPass pass;
  pass.now = SteadyClock::now();
  bool ok = true;
  // The longest header and the data the socket accepts; anything longer is cut and then dropped.
  auto readSize = static_cast<ssize_t>(listener.maxDatagram) + kSequencedHeader;
  for (int i = 0; i < kPumpBudget; ++i) {
    sockaddr_in from{};
    socklen_t fromSize = sizeof(from);
    ssize_t n = recvfrom(listener.fd, buffer.data(), static_cast<size_t>(readSize), MSG_DONTWAIT | MSG_TRUNC,
                         reinterpret_cast<sockaddr*>(&from), &fromSize);
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      if (errno == EINTR || errno == ECONNREFUSED || errno == EHOSTUNREACH || errno == ENETUNREACH) continue;
      ok = false;
      break;
    }
    if (fromSize != sizeof(from) || from.sin_family != AF_INET) continue;
    takeDatagram(l, listenerId, listener, peerKeyOf(from), &from, buffer.data(), n, pass);
  }
  if (listener.web) pumpWebSide(l, listenerId, listener, pass);
  for (const SocketRef& connection : pass.acksDue) {
    if (!connection->gone) sendAck(*connection, listener.fd, pass.now);
  }
  takeClosedPorts(l, listener);
  sweepConnections(l, listener, pass.now);
  return ok;
}

bool pumpListenerOf(Layer& l, SocketState& connection) {
  SocketRef listener = findSocket(l, connection.listener);
  if (!listener || listener->role != Role::listener) {
    connection.gone = true;
    return false;
  }
  return pumpListener(l, connection.listener, *listener);
}

NLint readAcceptedDatagram(Layer& l, SocketState& s, void* buffer, NLint size) {
  pumpListenerOf(l, s);
  if (!s.queue.empty()) {
    std::vector<uint8_t>& datagram = s.queue.front();
    NLint length = std::min(static_cast<NLint>(datagram.size()), size);
    if (length > 0) std::memcpy(buffer, datagram.data(), static_cast<size_t>(length));
    size_t cost = datagram.size() + kQueuedDatagramOverhead;
    ENGINE_ASSERT(s.queuedBytes >= cost, "a connection's queued bytes include every datagram's");
    s.queuedBytes -= cost;
    releaseQueuedBytes(l, cost);
    s.queue.pop_front();
    setError(NL_NO_ERROR);
    return length;
  }
  if (s.gone) return fail(NL_SOCK_DISCONNECT, NL_INVALID);
  return fail(NL_NO_ERROR, 0);
}

void closeDatagramEnd(Layer& l, NLsocket socket, SocketState& s) {
  if (s.role == Role::accepted) {
    dropQueue(l, s);
    if (SocketRef listener = findSocket(l, s.listener)) {
      auto known = listener->connections.find(s.peerKey);
      if (known != listener->connections.end() && known->second == socket) listener->connections.erase(known);
      // The peer learns at once that this end let it go.
      if (!s.gone) sayGoodbye(s, listener->fd);
    }
    if (s.web) s.web->closePeer(s.peerKey);
  } else if (s.role == Role::listener) {
    for (auto& [key, id] : s.connections) {
      if (SocketRef connection = findSocket(l, id)) connection->gone = true;
    }
    if (s.web) s.web->shutdown();
  } else if (s.role == Role::connected && s.type == NL_UNRELIABLE) {
    sendOnLink(s, s.fd, kTagGoodbye, nullptr, 0);
  }
}

}  // namespace nlsockets

using namespace nlsockets;

bool nlListen(NLsocket socket) {
  Layer& l = layer();
  std::lock_guard guard(l.mutex);
  SocketRef s = findSocket(l, socket);
  if (!s) return fail(NL_INVALID_SOCKET, false);
  if (s->type != NL_UNRELIABLE || s->role != Role::plain) return fail(NL_WRONG_TYPE, false);
  s->role = Role::listener;
  int on = 1;  // the system's reports of closed client ports arrive on the error queue
  setsockopt(s->fd, IPPROTO_IP, IP_RECVERR, &on, sizeof(on));
  return true;
}

NLsocket nlAcceptConnection(NLsocket listenSocket) {
  Layer& l = layer();
  std::lock_guard guard(l.mutex);
  SocketRef s = findSocket(l, listenSocket);
  if (!s || s->role != Role::listener) return fail(NL_NOT_LISTEN, NL_INVALID);
  if (!pumpListener(l, listenSocket, *s)) return fail(NL_SYSTEM_ERROR, NL_INVALID);
  while (!s->pendingAccepts.empty()) {
    NLsocket id = s->pendingAccepts.front();
    s->pendingAccepts.pop_front();
    if (SocketRef accepted = findSocket(l, id)) {
      accepted->handedOut = true;
      setError(NL_NO_ERROR);
      return id;
    }
  }
  return fail(NL_NO_ERROR, NL_INVALID);
}

bool nlPinConnection(NLsocket socket) {
  Layer& l = layer();
  std::lock_guard guard(l.mutex);
  SocketRef s = findSocket(l, socket);
  if (!s) return fail(NL_INVALID_SOCKET, false);
  if (s->role != Role::accepted) return fail(NL_WRONG_TYPE, false);
  s->pinned = true;
  return true;
}

bool nlListenWebSocket(NLsocket socket, const char* allowedOrigins) {
  Layer& l = layer();
  std::lock_guard guard(l.mutex);
  SocketRef s = findSocket(l, socket);
  if (!s) return fail(NL_INVALID_SOCKET, false);
  if (s->role != Role::listener) return fail(NL_NOT_LISTEN, false);
  if (s->web) return fail(NL_WRONG_TYPE, false);
  sockaddr_in bound{};
  socklen_t size = sizeof(bound);
  if (getsockname(s->fd, reinterpret_cast<sockaddr*>(&bound), &size) != 0) return fail(NL_SYSTEM_ERROR, false);
  s->web = WebSocketGate::open(ntohs(bound.sin_port), static_cast<size_t>(s->maxDatagram) + kSequencedHeader,
                               allowedOrigins != nullptr ? allowedOrigins : "");
  return s->web ? true : fail(NL_SYSTEM_ERROR, false);
}

size_t nlWebSocketPeers() {
  Layer& l = layer();
  std::lock_guard guard(l.mutex);
  size_t count = 0;
  for (auto& [id, s] : l.sockets) {
    if (s->role == Role::listener && s->web) count += s->web->peerCount();
  }
  return count;
}
