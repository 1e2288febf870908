// Sockets and socket groups of the layer: the socket table, stream sockets over TCP, and datagram
// sockets with emulated connections over UDP (see Nl.h for the tags and the connection rules).
//
// What comes off the wire is trusted for nothing: a datagram is only a tag and bytes, sorted by its
// sender's address; an unknown tag, an empty datagram or a goodbye from a stranger is dropped, and
// connection count, queue length and datagram size are capped.
//
// One mutex guards the table, the groups and every connection's queue. Only blocking reads and
// writes of stream sockets wait outside it, holding a reference that keeps their descriptor open.
#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <unordered_map>
#include <vector>

#include "net/nl/Nl.h"
#include "runtime/ByteReader.h"
#include "runtime/ByteWriter.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr uint8_t kTagHello = 'C';
constexpr uint8_t kTagData = 'D';
constexpr uint8_t kTagKeepAlive = 'K';
constexpr uint8_t kTagGoodbye = 'X';
constexpr uint8_t kTagSequenced = 'S';
constexpr uint8_t kTagAck = 'A';
// Tag and sequence number in front of a sequenced datagram's data, and of an acknowledgement.
constexpr ssize_t kSequencedHeader = 5;

// Resending of unacknowledged data: how many datagrams at a time, first after how long, and at
// most how far apart while the other end stays silent.
constexpr int kRetransmitBurst = 16;
constexpr auto kFirstRetransmit = std::chrono::milliseconds(200);
constexpr auto kLongestRetransmit = std::chrono::milliseconds(1000);

// Datagrams taken off a listening socket per call, so that a flood cannot stall a caller.
constexpr int kPumpBudget = 2048;
// Goodbyes answered to strangers per call, so that a flood of them costs little sending.
constexpr int kStrangerGoodbyeBudget = 32;
// How often a listening socket looks for connections to keep alive or give up.
constexpr auto kSweepInterval = std::chrono::milliseconds(5);
// What a queued datagram costs beyond its bytes, so that floods of tiny datagrams count too.
constexpr size_t kQueuedDatagramOverhead = 64;
// Receive buffer asked of the system for datagram sockets (the system may grant less): room for a
// burst while the owner is busy, so that keep-alives of known clients survive a flood from elsewhere.
constexpr int kDatagramReceiveBuffer = 4 << 20;
// How long a stream write waits for room before it gives up.
constexpr int kStreamWriteWaitMillis = 10000;

enum class Role { plain, listener, accepted, connected };

struct SocketState {
  ~SocketState() {
    if (fd >= 0) close(fd);
  }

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
  std::deque<NLsocket> pendingAccepts;
  SteadyClock::time_point lastSweep;

  // Accepted datagram connection.
  NLsocket listener = NL_INVALID;
  uint64_t peerKey = 0;
  sockaddr_in peer{};
  std::deque<std::vector<uint8_t>> queue;
  size_t queuedBytes = 0;
  bool pinned = false;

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
  size_t queuedBytes = 0;  // in every connection's queue
};

// Never destroyed: a worker thread may still be inside the layer while the process exits.
Layer& layer() {
  static Layer* instance = new Layer;
  return *instance;
}

thread_local NLint lastError = NL_NO_ERROR;

template <typename T>
T fail(NLint error, T result) {
  lastError = error;
  return result;
}

void putSequence(uint8_t* out, uint32_t value) { ByteWriter::littleAt(out, value, 4); }

uint32_t getSequence(const uint8_t* in) { return static_cast<uint32_t>(ByteReader::littleAt(in, 4)); }

// Sequence numbers wrap: a comes before b when it lies less than half the range behind.
bool comesBefore(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) < 0; }

uint64_t peerKeyOf(const sockaddr_in& address) {
  return (static_cast<uint64_t>(ntohl(address.sin_addr.s_addr)) << 16) | ntohs(address.sin_port);
}

SocketRef findSocket(Layer& l, NLsocket socket) {
  auto found = l.sockets.find(socket);
  return found == l.sockets.end() ? nullptr : found->second;
}

bool sendTagged(int fd, uint8_t tag, const void* data, size_t size, const sockaddr_in* to) {
  iovec parts[2] = {{&tag, 1}, {const_cast<void*>(data), size}};
  msghdr message{};
  message.msg_iov = parts;
  message.msg_iovlen = size > 0 ? 2 : 1;
  if (to != nullptr) {
    message.msg_name = const_cast<sockaddr_in*>(to);
    message.msg_namelen = sizeof(*to);
  }
  return sendmsg(fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT) >= 0;
}

bool linkDown(const SocketState& s, SteadyClock::time_point now) { return now < s.dropUntil; }

// What one end of a connection sends: on the client's own descriptor, or on the listener's to the
// peer. Nothing leaves while the test seam holds the link down.
bool sendOnLink(const SocketState& s, int fd, uint8_t tag, const void* data, size_t size) {
  if (linkDown(s, SteadyClock::now())) return true;
  return sendTagged(fd, tag, data, size, s.role == Role::accepted ? &s.peer : nullptr);
}

void dropUnacknowledged(Layer& l, SocketState& s) {
  l.queuedBytes -= s.unacknowledgedBytes;
  s.unacknowledgedBytes = 0;
  s.unacknowledged.clear();
}

// Sends data as the next sequenced datagram and keeps it until the other end acknowledges it. A
// datagram the system could not send now goes out with the next resend.
NLint sendSequenced(Layer& l, SocketState& s, int fd, const void* data, NLint size) {
  size_t cost = static_cast<size_t>(size) + kSequencedHeader + kQueuedDatagramOverhead;
  if (s.unacknowledged.size() >= kNlMaxUnacknowledged || l.queuedBytes + cost > kNlMaxQueuedBytesTotal) {
    return fail(NL_LIMIT, NL_INVALID);
  }
  std::vector<uint8_t> datagram(static_cast<size_t>(kSequencedHeader) - 1 + static_cast<size_t>(size));
  putSequence(datagram.data(), s.sendNext);
  if (size > 0) std::memcpy(datagram.data() + kSequencedHeader - 1, data, static_cast<size_t>(size));
  auto now = SteadyClock::now();
  if (!sendOnLink(s, fd, kTagSequenced, datagram.data(), datagram.size()) && errno == ECONNREFUSED &&
      s.role == Role::connected) {
    s.gone = true;
    dropUnacknowledged(l, s);
    return fail(NL_SOCK_DISCONNECT, NL_INVALID);
  }
  s.unacknowledged.push_back({s.sendNext++, std::move(datagram), now});
  s.unacknowledgedBytes += cost;
  l.queuedBytes += cost;
  s.lastSent = now;
  return size;
}

// The other end has taken everything before next.
void takeAck(Layer& l, SocketState& s, uint32_t next) {
  if (comesBefore(s.sendNext, next)) return;  // acknowledges what was never sent
  bool progress = false;
  while (!s.unacknowledged.empty() && comesBefore(s.unacknowledged.front().sequence, next)) {
    size_t cost = s.unacknowledged.front().datagram.size() + 1 + kQueuedDatagramOverhead;
    s.unacknowledgedBytes -= cost;
    l.queuedBytes -= cost;
    s.unacknowledged.pop_front();
    progress = true;
  }
  if (progress) s.retransmitAfter = kFirstRetransmit;
}

void sendAck(SocketState& s, int fd, SteadyClock::time_point now) {
  uint8_t next[4];
  putSequence(next, s.receiveNext);
  sendOnLink(s, fd, kTagAck, next, sizeof(next));
  s.ackDue = false;
  s.lastSent = now;
}

// Sends the oldest unacknowledged datagrams again when the other end has not acknowledged them in
// time, waiting longer each time it stays silent.
void retransmit(SocketState& s, int fd, SteadyClock::time_point now) {
  if (s.unacknowledged.empty() || now - s.unacknowledged.front().sentAt < s.retransmitAfter) return;
  int burst = 0;
  for (auto& u : s.unacknowledged) {
    if (burst++ >= kRetransmitBurst) break;
    sendOnLink(s, fd, kTagSequenced, u.datagram.data(), u.datagram.size());
    u.sentAt = now;
  }
  s.retransmitAfter = std::min(s.retransmitAfter * 2, std::chrono::milliseconds(kLongestRetransmit));
  s.lastSent = now;
}

// How often an end with the given link time limit speaks at least: often enough that a few lost
// keep-alives do not end the connection.
std::chrono::milliseconds keepAliveInterval(int linkTimeoutMillis) {
  int interval = kNlKeepAliveMillis;
  if (linkTimeoutMillis > 0) interval = std::clamp(linkTimeoutMillis / 4, 1, kNlKeepAliveMillis);
  return std::chrono::milliseconds(interval);
}

bool silentTooLong(const SocketState& s, SteadyClock::time_point now) {
  return s.linkTimeoutMillis > 0 && now - s.lastHeard > std::chrono::milliseconds(s.linkTimeoutMillis);
}

// A connected client that has been quiet for a while says it is still there; until it has heard
// its server it says hello instead, in case its first hello was lost.
void keepAlive(SocketState& s, SteadyClock::time_point now) {
  if (now - s.lastSent >= keepAliveInterval(s.linkTimeoutMillis)) {
    sendOnLink(s, s.fd, s.heardPeer ? kTagKeepAlive : kTagHello, nullptr, 0);
    s.lastSent = now;
  }
}

void closeConnection(Layer& l, NLsocket socket);

void dropQueue(Layer& l, SocketState& connection) {
  l.queuedBytes -= connection.queuedBytes;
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
  return true;
}

// Gives a connection up: it reads as gone, and its peer is told so that it need not wait.
void giveUp(Layer& l, const SocketState& listener, SocketState& connection) {
  connection.gone = true;
  dropQueue(l, connection);
  dropUnacknowledged(l, connection);
  sendOnLink(connection, listener.fd, kTagGoodbye, nullptr, 0);
}

// A new connection for a hello from an unknown address. A full table first gives up a connection
// that is already gone, else the oldest one its owner has not pinned; null when all are pinned.
SocketRef admitConnection(Layer& l, NLsocket listenerId, SocketState& listener, const sockaddr_in& from,
                          SteadyClock::time_point now) {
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
    if (victimState && !victimState->gone) giveUp(l, listener, *victimState);
    listener.connections.erase(victim);
  }
  auto connection = std::make_shared<SocketState>();
  connection->type = NL_UNRELIABLE;
  connection->role = Role::accepted;
  connection->listener = listenerId;
  connection->peerKey = peerKeyOf(from);
  connection->peer = from;
  connection->linkTimeoutMillis = listener.linkTimeoutMillis;
  connection->maxDatagram = listener.maxDatagram;
  connection->lastSent = now;
  NLsocket id = l.nextSocket++;
  l.sockets[id] = connection;
  listener.connections[connection->peerKey] = id;
  listener.pendingAccepts.push_back(id);
  return connection;
}

// Keeps the listener's connections alive from its end and gives up those silent too long.
void sweepConnections(Layer& l, SocketState& listener, SteadyClock::time_point now) {
  if (now - listener.lastSweep < kSweepInterval) return;
  listener.lastSweep = now;
  for (auto& [key, id] : listener.connections) {
    SocketRef connection = findSocket(l, id);
    if (!connection || connection->gone) continue;
    if (silentTooLong(*connection, now)) {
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
      auto known = listener.connections.find(peerKeyOf(offender));
      if (known == listener.connections.end()) continue;
      if (SocketRef connection = findSocket(l, known->second); connection && !connection->gone) {
        connection->gone = true;
        dropQueue(l, *connection);
        dropUnacknowledged(l, *connection);
      }
    }
  }
}

// Moves the datagrams waiting on a listening socket into its connections' queues, creating a
// connection for each hello from a new address, then keeps its connections alive or gives them up.
// A datagram from an address without a live connection is answered with a goodbye. False when
// reading the socket failed.
bool pumpListener(Layer& l, NLsocket listenerId, SocketState& listener) {
  static thread_local std::vector<uint8_t> buffer(kNlMaxDatagram + kSequencedHeader);
  auto now = SteadyClock::now();
  bool ok = true;
  int goodbyes = 0;
  std::vector<SocketRef> acksDue;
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
    if (n < 1 || n > readSize || fromSize != sizeof(from) || from.sin_family != AF_INET) continue;
    uint8_t tag = buffer[0];
    if (tag != kTagHello && tag != kTagData && tag != kTagKeepAlive && tag != kTagGoodbye && tag != kTagSequenced &&
        tag != kTagAck) {
      continue;
    }
    if ((tag == kTagSequenced || tag == kTagAck) && n < kSequencedHeader) continue;
    if (tag == kTagData && n - 1 > listener.maxDatagram) continue;
    auto known = listener.connections.find(peerKeyOf(from));
    SocketRef connection;
    if (known != listener.connections.end()) connection = findSocket(l, known->second);
    if (!connection && tag == kTagHello) connection = admitConnection(l, listenerId, listener, from, now);
    if (!connection || connection->gone) {
      if (tag != kTagGoodbye && goodbyes++ < kStrangerGoodbyeBudget) {
        sendTagged(listener.fd, kTagGoodbye, nullptr, 0, &from);
      }
      continue;
    }
    if (linkDown(*connection, now)) continue;
    connection->lastHeard = now;
    if (tag == kTagGoodbye) {
      connection->gone = true;
      dropUnacknowledged(l, *connection);
    } else if (tag == kTagData) {
      enqueue(l, *connection, buffer.data() + 1, static_cast<size_t>(n - 1));
    } else if (tag == kTagSequenced) {
      // Only the next one in order is taken; anything else is acknowledged again, so that the
      // sender resends from where this end stands.
      if (getSequence(buffer.data() + 1) == connection->receiveNext &&
          enqueue(l, *connection, buffer.data() + kSequencedHeader, static_cast<size_t>(n - kSequencedHeader))) {
        ++connection->receiveNext;
      }
      if (!connection->ackDue) {
        connection->ackDue = true;
        acksDue.push_back(connection);
      }
    } else if (tag == kTagAck) {
      takeAck(l, *connection, getSequence(buffer.data() + 1));
    }
  }
  for (const SocketRef& connection : acksDue) {
    if (!connection->gone) sendAck(*connection, listener.fd, now);
  }
  takeClosedPorts(l, listener);
  sweepConnections(l, listener, now);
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

void removeFromGroups(Layer& l, NLsocket socket) {
  for (auto& [id, group] : l.groups) std::erase(group.members, socket);
}

void closeConnection(Layer& l, NLsocket socket) {
  SocketRef s = findSocket(l, socket);
  if (!s) return;
  dropUnacknowledged(l, *s);
  if (s->role == Role::accepted) {
    dropQueue(l, *s);
    if (SocketRef listener = findSocket(l, s->listener)) {
      auto known = listener->connections.find(s->peerKey);
      if (known != listener->connections.end() && known->second == socket) listener->connections.erase(known);
      // The peer learns at once that this end let it go.
      if (!s->gone) sendOnLink(*s, listener->fd, kTagGoodbye, nullptr, 0);
    }
  } else if (s->role == Role::listener) {
    for (auto& [key, id] : s->connections) {
      if (SocketRef connection = findSocket(l, id)) connection->gone = true;
    }
  } else if (s->role == Role::connected && s->type == NL_UNRELIABLE) {
    sendOnLink(*s, s->fd, kTagGoodbye, nullptr, 0);
  }
  if (s->fd >= 0) shutdown(s->fd, SHUT_RDWR);  // wakes a reader blocked on another thread
  removeFromGroups(l, socket);
  l.sockets.erase(socket);
}

bool waitFor(int fd, short events, int timeoutMillis) {
  pollfd p{fd, events, 0};
  int r;
  do {
    r = poll(&p, 1, timeoutMillis <= 0 ? -1 : timeoutMillis);
  } while (r < 0 && errno == EINTR);
  return r > 0;
}

// Connects a stream socket, waiting at most timeoutMillis (0: no limit) for the handshake. The
// descriptor stays blocking for the layer's other calls; only the connect itself is non-blocking, so
// that a host that never answers (or whose accept queue is full) cannot hold the caller for minutes.
bool connectStream(int fd, const sockaddr_in& to, int timeoutMillis) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return fail(NL_SYSTEM_ERROR, false);
  int error = 0;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof(to)) != 0) error = errno;
  if (error == EINPROGRESS || error == EINTR) {
    if (!waitFor(fd, POLLOUT, timeoutMillis)) {
      fcntl(fd, F_SETFL, flags);
      return fail(NL_TIMED_OUT, false);
    }
    socklen_t size = sizeof(error);
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
  }
  fcntl(fd, F_SETFL, flags);
  if (error != 0) return fail(error == ECONNREFUSED ? NL_SOCK_DISCONNECT : NL_SYSTEM_ERROR, false);
  return true;
}

NLint readStream(const SocketRef& s, void* buffer, NLint size) {
  if (s->blocking && !waitFor(s->fd, POLLIN, s->readTimeoutMillis)) return fail(NL_TIMED_OUT, NL_INVALID);
  ssize_t n;
  do {
    n = recv(s->fd, buffer, static_cast<size_t>(size), s->blocking ? 0 : MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n > 0) return static_cast<NLint>(n);
  if (n == 0) return fail(NL_MESSAGE_END, NL_INVALID);
  if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
  if (errno == ECONNRESET || errno == EPIPE) return fail(NL_SOCK_DISCONNECT, NL_INVALID);
  return fail(NL_SYSTEM_ERROR, NL_INVALID);
}

NLint writeStream(const SocketRef& s, const void* buffer, NLint size) {
  const char* bytes = static_cast<const char*>(buffer);
  NLint sent = 0;
  while (sent < size) {
    ssize_t n = send(s->fd, bytes + sent, static_cast<size_t>(size - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += static_cast<NLint>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!waitFor(s->fd, POLLOUT, kStreamWriteWaitMillis)) return fail(NL_TIMED_OUT, NL_INVALID);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return fail(errno == EPIPE || errno == ECONNRESET ? NL_SOCK_DISCONNECT : NL_SYSTEM_ERROR, NL_INVALID);
    }
  }
  return sent;
}

// One data datagram of a connected client socket; control datagrams are taken in passing. Once the
// server said goodbye, its port was reported closed or it stayed silent past the link time limit,
// the connection is gone for good.
NLint readConnectedDatagram(Layer& l, SocketState& s, void* buffer, NLint size) {
  static thread_local std::vector<uint8_t> datagram(kNlMaxDatagram + kSequencedHeader);
  auto lose = [&] {
    s.gone = true;
    dropUnacknowledged(l, s);
    return fail(NL_SOCK_DISCONNECT, NL_INVALID);
  };
  if (s.gone) return fail(NL_SOCK_DISCONNECT, NL_INVALID);
  auto readSize = static_cast<ssize_t>(s.maxDatagram) + kSequencedHeader;
  for (;;) {
    ssize_t n = recv(s.fd, datagram.data(), static_cast<size_t>(readSize), MSG_DONTWAIT | MSG_TRUNC);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      if (errno == ECONNREFUSED) return lose();
      return fail(NL_SYSTEM_ERROR, NL_INVALID);
    }
    if (n < 1 || n > readSize) continue;
    auto now = SteadyClock::now();
    if (linkDown(s, now)) continue;
    s.lastHeard = now;
    s.heardPeer = true;
    uint8_t tag = datagram[0];
    if (tag == kTagGoodbye) return lose();
    const uint8_t* data = datagram.data() + 1;
    ssize_t length = n - 1;
    if (tag == kTagSequenced || tag == kTagAck) {
      if (n < kSequencedHeader) continue;
      uint32_t sequence = getSequence(datagram.data() + 1);
      if (tag == kTagAck) {
        takeAck(l, s, sequence);
        continue;
      }
      s.ackDue = true;
      if (sequence != s.receiveNext) continue;  // a resend, or one after a gap: acknowledged below
      ++s.receiveNext;
      sendAck(s, s.fd, now);
      data = datagram.data() + kSequencedHeader;
      length = n - kSequencedHeader;
    } else if (tag != kTagData || length > s.maxDatagram) {
      continue;
    }
    NLint copied = static_cast<NLint>(std::min<ssize_t>(length, size));
    if (copied > 0) std::memcpy(buffer, data, static_cast<size_t>(copied));
    return copied;
  }
  auto now = SteadyClock::now();
  if (silentTooLong(s, now)) return lose();
  if (s.ackDue) sendAck(s, s.fd, now);
  retransmit(s, s.fd, now);
  keepAlive(s, now);
  return 0;
}

}  // namespace

bool nlInit() {
  std::lock_guard guard(layer().mutex);
  layer().ready = true;
  lastError = NL_NO_ERROR;
  return true;
}

void nlShutdown() {
  Layer& l = layer();
  std::lock_guard guard(l.mutex);
  while (!l.sockets.empty()) closeConnection(l, l.sockets.begin()->first);
  l.groups.clear();
  l.ready = false;
}

bool nlSelectNetwork(NLint network) {
  if (network != NL_IP) return fail(NL_NO_NETWORK, false);
  return true;
}

bool nlEnable(NLint option) {
  std::lock_guard guard(layer().mutex);
  if (option == NL_BLOCKING_IO) layer().blockingIo = true;
  return option == NL_BLOCKING_IO || option == NL_SOCKET_STATS;
}

bool nlDisable(NLint option) {
  std::lock_guard guard(layer().mutex);
  if (option == NL_BLOCKING_IO) layer().blockingIo = false;
  return option == NL_BLOCKING_IO || option == NL_SOCKET_STATS;
}

NLint nlGetError() { return lastError; }

NLsocket nlOpen(NLint port, NLint type) {
  Layer& l = layer();
  std::lock_guard guard(l.mutex);
  if (!l.ready) return fail(NL_NO_NETWORK, NL_INVALID);
  if (type != NL_RELIABLE && type != NL_UNRELIABLE) return fail(NL_WRONG_TYPE, NL_INVALID);
  if (port < 0 || port > 65535) return fail(NL_BAD_ADDRESS, NL_INVALID);
  auto s = std::make_shared<SocketState>();
  s->type = type;
  s->blocking = l.blockingIo;
  s->fd = socket(AF_INET, (type == NL_RELIABLE ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, 0);
  if (s->fd < 0) return fail(NL_SYSTEM_ERROR, NL_INVALID);
  if (type == NL_UNRELIABLE) {
    int size = kDatagramReceiveBuffer;
    // Beyond the system's ordinary maximum where the process may; otherwise up to that maximum.
    if (setsockopt(s->fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof(size)) != 0) {
      setsockopt(s->fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    }
  }
  if (port != 0 || type == NL_UNRELIABLE) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (bind(s->fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
      return fail(NL_SYSTEM_ERROR, NL_INVALID);
    }
  }
  NLsocket id = l.nextSocket++;
  l.sockets[id] = s;
  lastError = NL_NO_ERROR;
  return id;
}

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
    if (findSocket(l, id)) {
      lastError = NL_NO_ERROR;
      return id;
    }
  }
  return fail(NL_NO_ERROR, NL_INVALID);
}

bool nlConnect(NLsocket socket, const NLaddress* address) {
  Layer& l = layer();
  std::unique_lock guard(l.mutex);
  SocketRef s = findSocket(l, socket);
  if (!s) return fail(NL_INVALID_SOCKET, false);
  if (address == nullptr || !address->valid) return fail(NL_BAD_ADDRESS, false);
  if (s->role != Role::plain) return fail(NL_WRONG_TYPE, false);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(address->host);
  to.sin_port = htons(address->port);
  if (s->type == NL_RELIABLE) {
    int timeoutMillis = s->connectTimeoutMillis;
    guard.unlock();  // a stream connect may take a while; the reference keeps the descriptor
    if (!connectStream(s->fd, to, timeoutMillis)) return false;
    guard.lock();
    s->role = Role::connected;
    return true;
  }
  if (connect(s->fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0) return fail(NL_SYSTEM_ERROR, false);
  s->role = Role::connected;
  if (!sendTagged(s->fd, kTagHello, nullptr, 0, nullptr)) return fail(NL_SYSTEM_ERROR, false);
  s->lastSent = SteadyClock::now();
  s->lastHeard = s->lastSent;
  return true;
}

NLint nlRead(NLsocket socket, void* buffer, NLint size) {
  Layer& l = layer();
  std::unique_lock guard(l.mutex);
  SocketRef s = findSocket(l, socket);
  if (!s) return fail(NL_INVALID_SOCKET, NL_INVALID);
  if (buffer == nullptr || size < 0) return fail(NL_LIMIT, NL_INVALID);
  if (s->type == NL_RELIABLE) {
    if (s->role != Role::connected) return fail(NL_WRONG_TYPE, NL_INVALID);
    guard.unlock();
    return readStream(s, buffer, size);
  }
  switch (s->role) {
    case Role::connected:
      return readConnectedDatagram(l, *s, buffer, size);
    case Role::accepted: {
      pumpListenerOf(l, *s);
      if (!s->queue.empty()) {
        std::vector<uint8_t>& datagram = s->queue.front();
        NLint length = std::min(static_cast<NLint>(datagram.size()), size);
        if (length > 0) std::memcpy(buffer, datagram.data(), static_cast<size_t>(length));
        size_t cost = datagram.size() + kQueuedDatagramOverhead;
        s->queuedBytes -= cost;
        l.queuedBytes -= cost;
        s->queue.pop_front();
        lastError = NL_NO_ERROR;
        return length;
      }
      if (s->gone) return fail(NL_SOCK_DISCONNECT, NL_INVALID);
      return fail(NL_NO_ERROR, 0);
    }
    default:
      return fail(NL_WRONG_TYPE, NL_INVALID);
  }
}

NLint nlWrite(NLsocket socket, const void* buffer, NLint size) {
  Layer& l = layer();
  std::unique_lock guard(l.mutex);
  SocketRef s = findSocket(l, socket);
  if (!s) return fail(NL_INVALID_SOCKET, NL_INVALID);
  if (size < 0 || (buffer == nullptr && size > 0)) return fail(NL_LIMIT, NL_INVALID);
  if (s->type == NL_RELIABLE) {
    if (s->role != Role::connected) return fail(NL_WRONG_TYPE, NL_INVALID);
    guard.unlock();
    return writeStream(s, buffer, size);
  }
  if (size > kNlMaxDatagram) return fail(NL_LIMIT, NL_INVALID);
  if (s->role == Role::connected) {
    if (s->gone) return fail(NL_SOCK_DISCONNECT, NL_INVALID);
    return sendSequenced(l, *s, s->fd, buffer, size);
  }
  if (s->role == Role::accepted) {
    if (s->gone) return fail(NL_SOCK_DISCONNECT, NL_INVALID);
    SocketRef listener = findSocket(l, s->listener);
    if (!listener) return fail(NL_SOCK_DISCONNECT, NL_INVALID);
    return sendSequenced(l, *s, listener->fd, buffer, size);
  }
  return fail(NL_WRONG_TYPE, NL_INVALID);
}

bool nlClose(NLsocket socket) {
  Layer& l = layer();
  std::lock_guard guard(l.mutex);
  if (!findSocket(l, socket)) return fail(NL_INVALID_SOCKET, false);
  closeConnection(l, socket);
  return true;
}

bool nlSetReadTimeout(NLsocket socket, int milliseconds) {
  Layer& l = layer();
  std::lock_guard guard(l.mutex);
  SocketRef s = findSocket(l, socket);
  if (!s) return fail(NL_INVALID_SOCKET, false);
  s->readTimeoutMillis = std::max(0, milliseconds);
  return true;
}

bool nlSetConnectTimeout(NLsocket socket, int milliseconds) {
  Layer& l = layer();
  std::lock_guard guard(l.mutex);
  SocketRef s = findSocket(l, socket);
  if (!s) return fail(NL_INVALID_SOCKET, false);
  s->connectTimeoutMillis = std::max(0, milliseconds);
  return true;
}

bool nlSetLinkTimeout(NLsocket socket, int milliseconds) {
  Layer& l = layer();
  std::lock_guard guard(l.mutex);
  SocketRef s = findSocket(l, socket);
  if (!s) return fail(NL_INVALID_SOCKET, false);
  if (s->type != NL_UNRELIABLE) return fail(NL_WRONG_TYPE, false);
  s->linkTimeoutMillis = std::max(0, milliseconds);
  return true;
}

bool nlSetMaxDatagram(NLsocket socket, int bytes) {
  Layer& l = layer();
  std::lock_guard guard(l.mutex);
  SocketRef s = findSocket(l, socket);
  if (!s) return fail(NL_INVALID_SOCKET, false);
  if (s->type != NL_UNRELIABLE) return fail(NL_WRONG_TYPE, false);
  if (bytes < 0 || bytes > kNlMaxDatagram) return fail(NL_LIMIT, false);
  s->maxDatagram = bytes;
  return true;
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

bool nlDropTraffic(NLsocket socket, int milliseconds) {
  Layer& l = layer();
  std::lock_guard guard(l.mutex);
  SocketRef s = findSocket(l, socket);
  if (!s) return fail(NL_INVALID_SOCKET, false);
  if (s->role != Role::connected && s->role != Role::accepted) return fail(NL_WRONG_TYPE, false);
  s->dropUntil = SteadyClock::now() + std::chrono::milliseconds(std::max(0, milliseconds));
  return true;
}

size_t nlQueuedBytes() {
  Layer& l = layer();
  std::lock_guard guard(l.mutex);
  return l.queuedBytes;
}

NLint nlGroupCreate() {
  Layer& l = layer();
  std::lock_guard guard(l.mutex);
  if (!l.ready) return fail(NL_NO_NETWORK, NL_INVALID);
  NLint id = l.nextGroup++;
  l.groups[id];
  return id;
}

bool nlGroupDestroy(NLint group) {
  Layer& l = layer();
  std::lock_guard guard(l.mutex);
  return l.groups.erase(group) == 1 ? true : fail(NL_INVALID_SOCKET, false);
}

bool nlGroupAddSocket(NLint group, NLsocket socket) {
  Layer& l = layer();
  std::lock_guard guard(l.mutex);
  auto found = l.groups.find(group);
  if (found == l.groups.end() || !findSocket(l, socket)) return fail(NL_INVALID_SOCKET, false);
  std::vector<NLsocket>& members = found->second.members;
  if (std::find(members.begin(), members.end(), socket) == members.end()) members.push_back(socket);
  return true;
}

bool nlGroupDeleteSocket(NLint group, NLsocket socket) {
  Layer& l = layer();
  std::lock_guard guard(l.mutex);
  auto found = l.groups.find(group);
  if (found == l.groups.end()) return fail(NL_INVALID_SOCKET, false);
  std::erase(found->second.members, socket);
  return true;
}

NLint nlPollGroup(NLint group, NLint status, NLsocket* sockets, NLint maxSockets, NLint timeoutMillis) {
  if (status != NL_READ_STATUS || sockets == nullptr || maxSockets < 0) return fail(NL_WRONG_TYPE, NL_INVALID);
  auto deadline = SteadyClock::now() + std::chrono::milliseconds(std::max(0, timeoutMillis));
  Layer& l = layer();
  for (;;) {
    NLint count = 0;
    // The descriptors to wait on when nothing is ready yet; the references keep them open.
    std::vector<SocketRef> watched;
    {
      std::lock_guard guard(l.mutex);
      auto found = l.groups.find(group);
      if (found == l.groups.end()) return fail(NL_INVALID_SOCKET, NL_INVALID);
      std::vector<NLsocket> pumped;
      Group& polled = found->second;
      size_t size = polled.members.size();
      size_t start = size == 0 ? 0 : polled.nextStart % size;
      for (size_t k = 0; k < size; ++k) {
        if (count >= maxSockets) {
          polled.nextStart = (start + k) % size;
          break;
        }
        NLsocket member = polled.members[(start + k) % size];
        SocketRef s = findSocket(l, member);
        if (!s) continue;
        bool readable = false;
        if (s->role == Role::accepted) {
          if (std::find(pumped.begin(), pumped.end(), s->listener) == pumped.end()) {
            pumpListenerOf(l, *s);
            pumped.push_back(s->listener);
            if (SocketRef listener = findSocket(l, s->listener)) watched.push_back(listener);
          }
          readable = !s->queue.empty() || s->gone;
        } else if (s->fd >= 0) {
          pollfd p{s->fd, POLLIN, 0};
          readable = poll(&p, 1, 0) > 0;
          watched.push_back(s);
        }
        if (readable) sockets[count++] = member;
      }
    }
    auto now = SteadyClock::now();
    if (count > 0 || now >= deadline) {
      lastError = NL_NO_ERROR;
      return count;
    }
    // Wait for the next datagram rather than a fixed time, so that a busy listening socket is read
    // promptly; at most a few milliseconds, so that keep-alives and time limits stay on time.
    auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    int waitMillis = static_cast<int>(std::clamp<long long>(remaining, 1, 5));
    if (watched.empty()) {
      nlThreadSleep(waitMillis);
    } else {
      std::vector<pollfd> descriptors;
      for (const SocketRef& w : watched) descriptors.push_back({w->fd, POLLIN, 0});
      poll(descriptors.data(), descriptors.size(), waitMillis);
    }
  }
}

bool nlGetLocalAddr(NLsocket socket, NLaddress* address) {
  Layer& l = layer();
  std::lock_guard guard(l.mutex);
  SocketRef s = findSocket(l, socket);
  if (!s || address == nullptr) return fail(NL_INVALID_SOCKET, false);
  int fd = s->fd;
  if (s->role == Role::accepted) {
    SocketRef listener = findSocket(l, s->listener);
    fd = listener ? listener->fd : -1;
  }
  sockaddr_in bound{};
  socklen_t size = sizeof(bound);
  if (fd < 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size) != 0) {
    return fail(NL_SYSTEM_ERROR, false);
  }
  address->host = ntohl(bound.sin_addr.s_addr);
  if (address->host == INADDR_ANY) address->host = INADDR_LOOPBACK;
  address->port = ntohs(bound.sin_port);
  address->valid = true;
  return true;
}

bool nlGetRemoteAddr(NLsocket socket, NLaddress* address) {
  Layer& l = layer();
  std::lock_guard guard(l.mutex);
  SocketRef s = findSocket(l, socket);
  if (!s || address == nullptr) return fail(NL_INVALID_SOCKET, false);
  sockaddr_in peer{};
  if (s->role == Role::accepted) {
    peer = s->peer;
  } else if (s->role == Role::connected) {
    socklen_t size = sizeof(peer);
    if (getpeername(s->fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0) return fail(NL_SYSTEM_ERROR, false);
  } else {
    return fail(NL_WRONG_TYPE, false);
  }
  address->host = ntohl(peer.sin_addr.s_addr);
  address->port = ntohs(peer.sin_port);
  address->valid = true;
  return true;
}
