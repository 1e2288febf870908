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

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr uint8_t kTagHello = 'C';
constexpr uint8_t kTagData = 'D';
constexpr uint8_t kTagKeepAlive = 'K';
constexpr uint8_t kTagGoodbye = 'X';

// Datagrams taken off a listening socket per call, so that a flood cannot stall a caller.
constexpr int kPumpBudget = 2048;
// Receive buffer asked of the system for datagram sockets (the system may grant less).
constexpr int kDatagramReceiveBuffer = 1 << 20;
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

  // Listening datagram socket: its connections by peer key, and those not yet handed out.
  std::unordered_map<uint64_t, NLsocket> connections;
  std::deque<NLsocket> pendingAccepts;

  // Accepted datagram connection.
  NLsocket listener = NL_INVALID;
  uint64_t peerKey = 0;
  sockaddr_in peer{};
  std::deque<std::vector<uint8_t>> queue;
  bool gone = false;
  SteadyClock::time_point lastHeard;

  // Connected datagram client.
  SteadyClock::time_point lastSent;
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

// A connected client that has been quiet for a while says it is still there.
void keepAlive(SocketState& s) {
  auto now = SteadyClock::now();
  if (now - s.lastSent >= std::chrono::milliseconds(kNlKeepAliveMillis)) {
    sendTagged(s.fd, kTagKeepAlive, nullptr, 0, nullptr);
    s.lastSent = now;
  }
}

void closeConnection(Layer& l, NLsocket socket);

// Moves the datagrams waiting on a listening socket into its connections' queues, creating a
// connection for each new sender, and gives up connections that have been silent too long.
// False when reading the socket failed.
bool pumpListener(Layer& l, NLsocket listenerId, SocketState& listener) {
  static thread_local std::vector<uint8_t> buffer(kNlMaxDatagram + 2);
  auto now = SteadyClock::now();
  bool ok = true;
  for (int i = 0; i < kPumpBudget; ++i) {
    sockaddr_in from{};
    socklen_t fromSize = sizeof(from);
    ssize_t n = recvfrom(listener.fd, buffer.data(), buffer.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from),
                         &fromSize);
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      if (errno == EINTR || errno == ECONNREFUSED) continue;
      ok = false;
      break;
    }
    if (n < 1 || fromSize != sizeof(from) || from.sin_family != AF_INET) continue;
    uint8_t tag = buffer[0];
    if (tag != kTagHello && tag != kTagData && tag != kTagKeepAlive && tag != kTagGoodbye) continue;
    uint64_t key = peerKeyOf(from);
    auto known = listener.connections.find(key);
    SocketRef connection;
    if (known != listener.connections.end()) connection = findSocket(l, known->second);
    if (!connection) {
      if (tag == kTagGoodbye || static_cast<int>(listener.connections.size()) >= kNlMaxConnections) continue;
      connection = std::make_shared<SocketState>();
      connection->type = NL_UNRELIABLE;
      connection->role = Role::accepted;
      connection->listener = listenerId;
      connection->peerKey = key;
      connection->peer = from;
      NLsocket id = l.nextSocket++;
      l.sockets[id] = connection;
      listener.connections[key] = id;
      listener.pendingAccepts.push_back(id);
    }
    if (connection->gone) continue;
    connection->lastHeard = now;
    if (tag == kTagGoodbye) {
      connection->gone = true;
    } else if (tag == kTagData && static_cast<int>(connection->queue.size()) < kNlMaxQueuedDatagrams) {
      connection->queue.emplace_back(buffer.begin() + 1, buffer.begin() + n);
    }
  }
  for (auto& [key, id] : listener.connections) {
    SocketRef connection = findSocket(l, id);
    if (connection && !connection->gone &&
        now - connection->lastHeard > std::chrono::milliseconds(kNlPeerTimeoutMillis)) {
      connection->gone = true;
    }
  }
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
  if (s->role == Role::accepted) {
    if (SocketRef listener = findSocket(l, s->listener)) {
      auto known = listener->connections.find(s->peerKey);
      if (known != listener->connections.end() && known->second == socket) listener->connections.erase(known);
    }
  } else if (s->role == Role::listener) {
    for (auto& [key, id] : s->connections) {
      if (SocketRef connection = findSocket(l, id)) connection->gone = true;
    }
  } else if (s->role == Role::connected && s->type == NL_UNRELIABLE) {
    sendTagged(s->fd, kTagGoodbye, nullptr, 0, nullptr);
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

// One data datagram of a connected client socket; control datagrams are skipped.
NLint readConnectedDatagram(SocketState& s, void* buffer, NLint size) {
  static thread_local std::vector<uint8_t> datagram(kNlMaxDatagram + 2);
  keepAlive(s);
  for (;;) {
    ssize_t n = recv(s.fd, datagram.data(), datagram.size(), MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
      if (errno == ECONNREFUSED) return fail(NL_SOCK_DISCONNECT, NL_INVALID);
      return fail(NL_SYSTEM_ERROR, NL_INVALID);
    }
    if (n < 1 || datagram[0] != kTagData) continue;
    NLint length = static_cast<NLint>(std::min<ssize_t>(n - 1, size));
    std::memcpy(buffer, datagram.data() + 1, static_cast<size_t>(length));
    return length;
  }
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
    setsockopt(s->fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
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
      return readConnectedDatagram(*s, buffer, size);
    case Role::accepted: {
      pumpListenerOf(l, *s);
      if (!s->queue.empty()) {
        std::vector<uint8_t>& datagram = s->queue.front();
        NLint length = std::min(static_cast<NLint>(datagram.size()), size);
        if (length > 0) std::memcpy(buffer, datagram.data(), static_cast<size_t>(length));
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
    if (!sendTagged(s->fd, kTagData, buffer, static_cast<size_t>(size), nullptr)) {
      return fail(errno == ECONNREFUSED ? NL_SOCK_DISCONNECT : NL_SYSTEM_ERROR, NL_INVALID);
    }
    s->lastSent = SteadyClock::now();
    return size;
  }
  if (s->role == Role::accepted) {
    if (s->gone) return fail(NL_SOCK_DISCONNECT, NL_INVALID);
    SocketRef listener = findSocket(l, s->listener);
    if (!listener) return fail(NL_SOCK_DISCONNECT, NL_INVALID);
    if (!sendTagged(listener->fd, kTagData, buffer, static_cast<size_t>(size), &s->peer)) {
      return fail(NL_SYSTEM_ERROR, NL_INVALID);
    }
    return size;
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
          }
          readable = !s->queue.empty() || s->gone;
        } else if (s->fd >= 0) {
          pollfd p{s->fd, POLLIN, 0};
          readable = poll(&p, 1, 0) > 0;
        }
        if (readable) sockets[count++] = member;
      }
    }
    if (count > 0 || SteadyClock::now() >= deadline) {
      lastError = NL_NO_ERROR;
      return count;
    }
    nlThreadSleep(1);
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
