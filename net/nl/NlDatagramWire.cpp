// The desktop's wire under the emulated datagram connections: UDP through the system's sockets.
// The caller holds the layer's lock.
#include <sys/socket.h>

#include "net/nl/NlSocketTable.h"

namespace nlsockets {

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

bool connectWire(SocketState& s, const sockaddr_in& to) {
  return connect(s.fd, reinterpret_cast<const sockaddr*>(&to), sizeof(to)) == 0;
}

ssize_t receiveOnWire(int fd, void* buffer, size_t size) { return recv(fd, buffer, size, MSG_DONTWAIT | MSG_TRUNC); }

}  // namespace nlsockets
