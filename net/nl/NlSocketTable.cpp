// The socket table of the layer: set-up and shutdown, opening and closing sockets, their settings,
// the per-thread error slot, and the public calls that act on any socket (connect, read, write,
// addresses), which hand the work to the file of the socket's kind.
//
// Not owned here: what a stream does (NlStreamSockets.cpp), the emulated datagram connections
// (NlDatagramLink.cpp, NlDatagramListener.cpp) and groups (NlGroups.cpp).
//
// [SECTION] table and error slot   [SECTION] set-up   [SECTION] opening, connecting, reading,
// writing, closing   [SECTION] settings   [SECTION] addresses
#include "net/nl/NlSocketTable.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace nlsockets {

namespace {

// Receive buffer asked of the system for datagram sockets (the system may grant less): room for a
// burst while the owner is busy, so that keep-alives of known clients survive a flood from elsewhere.
constexpr int kDatagramReceiveBuffer = 4 << 20;

// Each thread has its own slot, so an error recorded by a call on one thread never shows up in
// nlGetError on another; every thread starts at NL_NO_ERROR.
thread_local NLint lastError = NL_NO_ERROR;

}  // namespace

// [SECTION] table and error slot

SocketState::~SocketState() {
  // An accepted datagram connection holds -1 and shares its listener's descriptor, so destroying
  // it leaves that descriptor open. The close runs when the last SocketRef goes, not when the
  // table entry is erased, so a stream read or write still holding a reference keeps its
  // descriptor.
  if (fd >= 0) close(fd);
}

Layer& layer() {
  // The local static is set up once even when several threads call at the same time; it is on the
  // heap so that no destructor runs at exit.
  static Layer* instance = new Layer;
  return *instance;
}

void setError(NLint error) { lastError = error; }

// The returned copy of the shared pointer keeps the state alive after its table entry is erased;
// an unknown id gives null.
SocketRef findSocket(Layer& l, NLsocket socket) {
  auto found = l.sockets.find(socket);
  return found == l.sockets.end() ? nullptr : found->second;
}

// An unknown id does nothing. Unacknowledged data is dropped first so that its cost leaves the
// layer's count before the state can go; erasing the table entry last may destroy the state and
// close its descriptor, unless another reference holds it.
void closeConnection(Layer& l, NLsocket socket) {
  SocketRef s = findSocket(l, socket);
  if (!s) return;
  dropUnacknowledged(l, *s);
  closeDatagramEnd(l, socket, *s);
  if (s->fd >= 0) shutdown(s->fd, SHUT_RDWR);  // wakes a reader blocked on another thread
  removeFromGroups(l, socket);
  l.sockets.erase(socket);
}

}  // namespace nlsockets

using namespace nlsockets;

// [SECTION] set-up

bool nlInit() {
  // Only marks the layer usable; calling it again changes nothing.
  std::lock_guard guard(layer().mutex);
  layer().ready = true;
  setError(NL_NO_ERROR);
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
  // Only nlOpen reads blockingIo, so the setting applies to sockets opened afterwards and not to
  // open ones. NL_SOCKET_STATS is accepted but changes no state.
  if (option == NL_BLOCKING_IO) layer().blockingIo = true;
  return option == NL_BLOCKING_IO || option == NL_SOCKET_STATS;
}

bool nlDisable(NLint option) {
  std::lock_guard guard(layer().mutex);
  if (option == NL_BLOCKING_IO) layer().blockingIo = false;
  return option == NL_BLOCKING_IO || option == NL_SOCKET_STATS;
}

NLint nlGetError() { return lastError; }

// [SECTION] opening, connecting, reading, writing, closing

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
  // A datagram socket is always bound, with port 0 letting the system choose; a stream socket
  // asked for port 0 stays unbound until it connects.
  if (port != 0 || type == NL_UNRELIABLE) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (bind(s->fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
      // The state goes out of scope here, so its destructor closes the descriptor and nothing
      // enters the table.
      return fail(NL_SYSTEM_ERROR, NL_INVALID);
    }
  }
  // Ids only grow and are not handed out twice while the layer lives.
  NLsocket id = l.nextSocket++;
  l.sockets[id] = s;
  setError(NL_NO_ERROR);
  return id;
}

bool nlConnect(NLsocket socket, const NLaddress* address) {
  Layer& l = layer();
  std::unique_lock guard(l.mutex);
  SocketRef s = findSocket(l, socket);
  if (!s) return fail(NL_INVALID_SOCKET, false);
  if (address == nullptr || !address->valid) return fail(NL_BAD_ADDRESS, false);
  // Only a plain socket may connect, so a listener, an accepted connection or an already connected
  // socket is refused.
  if (s->role != Role::plain) return fail(NL_WRONG_TYPE, false);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(address->host);
  to.sin_port = htons(address->port);
  if (s->type == NL_RELIABLE) {
    int timeoutMillis = s->connectTimeoutMillis;
    guard.unlock();  // a stream connect may take a while; the reference keeps the descriptor
    // connectStream has recorded the error; the role stays plain, and the unique_lock, already
    // unlocked, is not relocked.
    if (!connectStream(s->fd, to, timeoutMillis)) return false;
    // The lock is taken again before the role is written, because other threads read it under the
    // mutex.
    guard.lock();
    s->role = Role::connected;
    return true;
  }
  return connectDatagram(*s, to);
}

NLint nlRead(NLsocket socket, void* buffer, NLint size) {
  Layer& l = layer();
  std::unique_lock guard(l.mutex);
  SocketRef s = findSocket(l, socket);
  if (!s) return fail(NL_INVALID_SOCKET, NL_INVALID);
  // A null buffer is refused even for size 0, unlike in nlWrite.
  if (buffer == nullptr || size < 0) return fail(NL_LIMIT, NL_INVALID);
  if (s->type == NL_RELIABLE) {
    if (s->role != Role::connected) return fail(NL_WRONG_TYPE, NL_INVALID);
    guard.unlock();
    // The stream read waits without the lock; s keeps the state and its descriptor alive
    // meanwhile.
    return readStream(s, buffer, size);
  }
  switch (s->role) {
    case Role::connected:
      return readConnectedDatagram(l, *s, buffer, size);
    case Role::accepted:
      return readAcceptedDatagram(l, *s, buffer, size);
    default:
      return fail(NL_WRONG_TYPE, NL_INVALID);
  }
}

NLint nlWrite(NLsocket socket, const void* buffer, NLint size) {
  Layer& l = layer();
  std::unique_lock guard(l.mutex);
  SocketRef s = findSocket(l, socket);
  if (!s) return fail(NL_INVALID_SOCKET, NL_INVALID);
  // A null buffer passes when size is 0, so an empty write needs no buffer.
  if (size < 0 || (buffer == nullptr && size > 0)) return fail(NL_LIMIT, NL_INVALID);
  if (s->type == NL_RELIABLE) {
    if (s->role != Role::connected) return fail(NL_WRONG_TYPE, NL_INVALID);
    guard.unlock();
    return writeStream(s, buffer, size);
  }
  return writeDatagram(l, *s, buffer, size);
}

bool nlClose(NLsocket socket) {
  Layer& l = layer();
  std::lock_guard guard(l.mutex);
  if (!findSocket(l, socket)) return fail(NL_INVALID_SOCKET, false);
  closeConnection(l, socket);
  return true;
}

// [SECTION] settings

bool nlSetReadTimeout(NLsocket socket, int milliseconds) {
  Layer& l = layer();
  std::lock_guard guard(l.mutex);
  SocketRef s = findSocket(l, socket);
  if (!s) return fail(NL_INVALID_SOCKET, false);
  // Negative values become 0; for example -5 is stored as 0.
  s->readTimeoutMillis = std::max(0, milliseconds);
  return true;
}

bool nlSetConnectTimeout(NLsocket socket, int milliseconds) {
  Layer& l = layer();
  std::lock_guard guard(l.mutex);
  SocketRef s = findSocket(l, socket);
  if (!s) return fail(NL_INVALID_SOCKET, false);
  // The value is read only when the connect starts, so changing it during a connect does not
  // affect that connect.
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
  // Both ends are allowed: 0 and kNlMaxDatagram are accepted.
  if (bytes < 0 || bytes > kNlMaxDatagram) return fail(NL_LIMIT, false);
  s->maxDatagram = bytes;
  return true;
}

bool nlDropTraffic(NLsocket socket, int milliseconds) {
  Layer& l = layer();
  std::lock_guard guard(l.mutex);
  SocketRef s = findSocket(l, socket);
  if (!s) return fail(NL_INVALID_SOCKET, false);
  if (s->role != Role::connected && s->role != Role::accepted) return fail(NL_WRONG_TYPE, false);
  // The time is counted from now and replaces any earlier value, so a call can shorten a drop as
  // well as extend it; 0 ends it at once.
  s->dropUntil = SteadyClock::now() + std::chrono::milliseconds(std::max(0, milliseconds));
  return true;
}

size_t nlQueuedBytes() {
  Layer& l = layer();
  std::lock_guard guard(l.mutex);
  return l.queuedBytes;
}

size_t nlOpenSockets() {
  Layer& l = layer();
  std::lock_guard guard(l.mutex);
  // Every entry counts, accepted datagram connections included, so this is not the number of open
  // descriptors.
  return l.sockets.size();
}

// [SECTION] addresses

bool nlGetLocalAddr(NLsocket socket, NLaddress* address) {
  Layer& l = layer();
  std::lock_guard guard(l.mutex);
  SocketRef s = findSocket(l, socket);
  // A null address is reported as NL_INVALID_SOCKET, the same as an unknown socket.
  if (!s || address == nullptr) return fail(NL_INVALID_SOCKET, false);
  int fd = s->fd;
  if (s->role == Role::accepted) {
    SocketRef listener = findSocket(l, s->listener);
    // An accepted connection reports its listener's local address; once the listener is gone, fd
    // is -1 and the call fails with NL_SYSTEM_ERROR.
    fd = listener ? listener->fd : -1;
  }
  sockaddr_in bound{};
  socklen_t size = sizeof(bound);
  if (fd < 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size) != 0) {
    return fail(NL_SYSTEM_ERROR, false);
  }
  address->host = ntohl(bound.sin_addr.s_addr);
  // A socket bound to any address reports loopback, so that the answer can be used to reach it
  // from the same host.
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
  // An accepted connection answers with its stored peer, a connected socket asks the system, and a
  // plain socket or a listener is refused.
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
