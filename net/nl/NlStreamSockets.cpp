// Stream sockets of the layer (NL_RELIABLE): a TCP connect that waits a bounded time, and reads and
// writes on a connected stream. Owns nothing else: the socket table, opening and closing are
// NlSocketTable.cpp's; datagram sockets are NlDatagramLink.cpp's and NlDatagramListener.cpp's.
//
// These calls run without the layer's lock (the caller holds a reference that keeps the descriptor
// open), so that one thread may block in a read while others use other sockets.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "net/nl/NlSocketTable.h"

namespace nlsockets {

namespace {

// How long a stream write waits for room before it gives up.
constexpr int kStreamWriteWaitMillis = 10000;

bool waitFor(int fd, short events, int timeoutMillis) {
  pollfd p{fd, events, 0};
  int r;
  do {
    r = poll(&p, 1, timeoutMillis <= 0 ? -1 : timeoutMillis);
  } while (r < 0 && errno == EINTR);
  return r > 0;
}

}  // namespace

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

}  // namespace nlsockets
