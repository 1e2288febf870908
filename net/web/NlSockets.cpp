// The browser build's socket table. A page has neither UDP nor TCP sockets nor a port to listen on;
// it has WebSocket. So a page is a client of the message service only: a datagram socket connects
// over a WebSocket to its host (NlWebSocketWire.cpp), and the desktop's reliability code
// (nl/NlDatagramLink.cpp) runs over it unchanged. Listening, accepting and stream sockets fail with
// NL_WRONG_TYPE (the page's HTTP fetch does not use this layer); groups hold sockets but, having no
// listening socket to poll, never report one readable.
//
// [SECTION] table and error slot   [SECTION] set-up   [SECTION] sockets   [SECTION] settings
// [SECTION] groups                 [SECTION] addresses
#include <arpa/inet.h>

#include <algorithm>

#include "net/nl/NlSocketTable.h"
#include "net/web/NlWeb.h"

namespace nlsockets {

namespace {

thread_local NLint lastError = NL_NO_ERROR;

}  // namespace

// [SECTION] table and error slot

SocketState::~SocketState() {
  if (fd > 0) nlweb::closeWire(fd);
}

Layer& layer() {
  static Layer* instance = new Layer;
  return *instance;
}

void setError(NLint error) { lastError = error; }

SocketRef findSocket(Layer& l, NLsocket socket) {
  auto found = l.sockets.find(socket);
  return found == l.sockets.end() ? nullptr : found->second;
}

void closeDatagramEnd(Layer&, NLsocket, SocketState& s) {
  if (s.role == Role::connected && !s.gone) sendOnLink(s, s.fd, kTagGoodbye, nullptr, 0);
}

void closeConnection(Layer& l, NLsocket socket) {
  SocketRef s = findSocket(l, socket);
  if (!s) return;
  dropUnacknowledged(l, *s);
  closeDatagramEnd(l, socket, *s);
  removeFromGroups(l, socket);
  l.sockets.erase(socket);
}

}  // namespace nlsockets

using namespace nlsockets;

namespace {

SocketRef datagramSocket(Layer& l, NLsocket socket) {
  SocketRef s = findSocket(l, socket);
  if (!s) return fail(NL_INVALID_SOCKET, SocketRef());
  return s;
}

}  // namespace

// [SECTION] set-up

bool nlInit() {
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

bool nlSelectNetwork(NLint network) { return network == NL_IP ? true : fail(NL_NO_NETWORK, false); }
bool nlEnable(NLint option) { return option == NL_BLOCKING_IO || option == NL_SOCKET_STATS; }
bool nlDisable(NLint option) { return option == NL_BLOCKING_IO || option == NL_SOCKET_STATS; }
NLint nlGetError() { return lastError; }

// [SECTION] sockets

NLsocket nlOpen(NLint port, NLint type) {
  Layer& l = layer();
  std::lock_guard guard(l.mutex);
  if (!l.ready) return fail(NL_NO_NETWORK, NL_INVALID);
  if (type != NL_UNRELIABLE) return fail(NL_WRONG_TYPE, NL_INVALID);
  if (port < 0 || port > 65535) return fail(NL_BAD_ADDRESS, NL_INVALID);
  auto s = std::make_shared<SocketState>();
  s->type = type;
  NLsocket id = l.nextSocket++;
  l.sockets[id] = s;
  setError(NL_NO_ERROR);
  return id;
}

bool nlListen(NLsocket) { return fail(NL_WRONG_TYPE, false); }
NLsocket nlAcceptConnection(NLsocket) { return fail(NL_NOT_LISTEN, NL_INVALID); }
bool nlListenWebSocket(NLsocket, const char*) { return fail(NL_WRONG_TYPE, false); }
bool nlPinConnection(NLsocket) { return fail(NL_WRONG_TYPE, false); }
size_t nlWebSocketPeers() { return 0; }

bool nlConnect(NLsocket socket, const NLaddress* address) {
  Layer& l = layer();
  std::lock_guard guard(l.mutex);
  SocketRef s = datagramSocket(l, socket);
  if (!s) return false;
  if (address == nullptr || !address->valid) return fail(NL_BAD_ADDRESS, false);
  if (s->role != Role::plain) return fail(NL_WRONG_TYPE, false);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(address->host);
  to.sin_port = htons(address->port);
  if (!connectDatagram(*s, to)) return false;
  s->peer = to;
  return true;
}

NLint nlRead(NLsocket socket, void* buffer, NLint size) {
  Layer& l = layer();
  std::lock_guard guard(l.mutex);
  SocketRef s = datagramSocket(l, socket);
  if (!s) return NL_INVALID;
  if (buffer == nullptr || size < 0) return fail(NL_LIMIT, NL_INVALID);
  if (s->role != Role::connected) return fail(NL_WRONG_TYPE, NL_INVALID);
  return readConnectedDatagram(l, *s, buffer, size);
}

NLint nlWrite(NLsocket socket, const void* buffer, NLint size) {
  Layer& l = layer();
  std::lock_guard guard(l.mutex);
  SocketRef s = datagramSocket(l, socket);
  if (!s) return NL_INVALID;
  if (size < 0 || (buffer == nullptr && size > 0)) return fail(NL_LIMIT, NL_INVALID);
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

bool nlSetReadTimeout(NLsocket, int) { return fail(NL_WRONG_TYPE, false); }
bool nlSetConnectTimeout(NLsocket, int) { return fail(NL_WRONG_TYPE, false); }

bool nlSetLinkTimeout(NLsocket socket, int milliseconds) {
  Layer& l = layer();
  std::lock_guard guard(l.mutex);
  SocketRef s = datagramSocket(l, socket);
  if (!s) return false;
  s->linkTimeoutMillis = std::max(0, milliseconds);
  return true;
}

bool nlSetMaxDatagram(NLsocket socket, int bytes) {
  Layer& l = layer();
  std::lock_guard guard(l.mutex);
  SocketRef s = datagramSocket(l, socket);
  if (!s) return false;
  if (bytes < 0 || bytes > kNlMaxDatagram) return fail(NL_LIMIT, false);
  s->maxDatagram = bytes;
  return true;
}

bool nlDropTraffic(NLsocket socket, int milliseconds) {
  Layer& l = layer();
  std::lock_guard guard(l.mutex);
  SocketRef s = datagramSocket(l, socket);
  if (!s) return false;
  if (s->role != Role::connected) return fail(NL_WRONG_TYPE, false);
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
  return l.sockets.size();
}

// [SECTION] groups

// The groups' bookkeeping is nl/NlGroups.cpp, as on the desktop. A page has no descriptors to poll:
// it answers that no member is readable.
NLint nlPollGroup(NLint group, NLint status, NLsocket* sockets, NLint maxSockets, NLint) {
  if (status != NL_READ_STATUS || sockets == nullptr || maxSockets < 0) return fail(NL_WRONG_TYPE, NL_INVALID);
  Layer& l = layer();
  std::lock_guard guard(l.mutex);
  if (l.groups.find(group) == l.groups.end()) return fail(NL_INVALID_SOCKET, NL_INVALID);
  setError(NL_NO_ERROR);
  return 0;
}

// [SECTION] addresses

// A page's socket is bound nowhere; its own address is the host the page came from, which is where
// a join without a host name goes.
bool nlGetLocalAddr(NLsocket socket, NLaddress* address) {
  {
    Layer& l = layer();
    std::lock_guard guard(l.mutex);
    if (!findSocket(l, socket) || address == nullptr) return fail(NL_INVALID_SOCKET, false);
  }
  return nlweb::pageHost(address) ? true : fail(NL_BAD_ADDRESS, false);
}

bool nlGetRemoteAddr(NLsocket socket, NLaddress* address) {
  Layer& l = layer();
  std::lock_guard guard(l.mutex);
  SocketRef s = findSocket(l, socket);
  if (!s || address == nullptr) return fail(NL_INVALID_SOCKET, false);
  if (s->role != Role::connected) return fail(NL_WRONG_TYPE, false);
  address->host = ntohl(s->peer.sin_addr.s_addr);
  address->port = ntohs(s->peer.sin_port);
  address->valid = true;
  return true;
}
