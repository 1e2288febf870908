// The browser build's wire under a connected datagram socket: a WebSocket to the host, on the TCP
// port with the host's UDP port number, each message one datagram (tag, then bytes) exactly as UDP
// would carry it, so the layer's reliability, keep-alives and time limits run over it unchanged.
// A page served over https opens wss:// (a TLS proxy in front of the host), otherwise ws://.
//
// The browser delivers messages as page events, between the program's own work; they wait in the
// wire's inbox, which is capped like a UDP receive buffer (what does not fit is lost, and resent by
// the other end). Until the WebSocket is open, datagrams wait in a small capped queue too.
#include <emscripten.h>
#include <emscripten/websocket.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "net/nl/NlSocketTable.h"
#include "net/web/NlWeb.h"

namespace {

constexpr size_t kInboxDatagrams = 1024;
constexpr size_t kInboxBytes = 4 << 20;
constexpr size_t kWaitingDatagrams = 64;

struct Wire {
  bool open = false;
  bool closed = false;
  std::deque<std::vector<uint8_t>> inbox;
  size_t inboxBytes = 0;
  std::deque<std::vector<uint8_t>> waiting;  // sent before the WebSocket opened
};

std::map<int, Wire>& wires() {
  static std::map<int, Wire> table;
  return table;
}

Wire* wireOf(int handle) {
  auto found = wires().find(handle);
  return found == wires().end() ? nullptr : &found->second;
}

// clang-format off
EM_JS(int, pageIsSecure, (), {
  return (typeof location !== "undefined" && location.protocol === "https:") ? 1 : 0;
});
// clang-format on

EM_BOOL onOpen(int, const EmscriptenWebSocketOpenEvent* event, void*) {
  Wire* wire = wireOf(event->socket);
  if (wire == nullptr) return EM_TRUE;
  wire->open = true;
  for (std::vector<uint8_t>& datagram : wire->waiting) {
    emscripten_websocket_send_binary(event->socket, datagram.data(), static_cast<uint32_t>(datagram.size()));
  }
  wire->waiting.clear();
  return EM_TRUE;
}

EM_BOOL onMessage(int, const EmscriptenWebSocketMessageEvent* event, void*) {
  Wire* wire = wireOf(event->socket);
  if (wire == nullptr || event->isText || event->numBytes == 0) return EM_TRUE;
  if (wire->inbox.size() >= kInboxDatagrams || wire->inboxBytes + event->numBytes > kInboxBytes) return EM_TRUE;
  wire->inbox.emplace_back(event->data, event->data + event->numBytes);
  wire->inboxBytes += event->numBytes;
  return EM_TRUE;
}

EM_BOOL onClose(int, const EmscriptenWebSocketCloseEvent* event, void*) {
  if (Wire* wire = wireOf(event->socket)) wire->closed = true;
  return EM_TRUE;
}

EM_BOOL onError(int, const EmscriptenWebSocketErrorEvent* event, void*) {
  if (Wire* wire = wireOf(event->socket)) wire->closed = true;
  return EM_TRUE;
}

}  // namespace

namespace nlweb {

void closeWire(int handle) {
  if (wires().erase(handle) == 0) return;
  emscripten_websocket_close(handle, 1000, "");
  emscripten_websocket_delete(handle);
}

}  // namespace nlweb

namespace nlsockets {

bool sendTagged(int fd, uint8_t tag, const void* data, size_t size, const sockaddr_in*) {
  Wire* wire = wireOf(fd);
  if (wire == nullptr || wire->closed) {
    errno = ECONNREFUSED;
    return false;
  }
  std::vector<uint8_t> datagram(size + 1);
  datagram[0] = tag;
  if (size > 0) std::memcpy(datagram.data() + 1, data, size);
  if (!wire->open) {
    if (wire->waiting.size() >= kWaitingDatagrams) return false;
    wire->waiting.push_back(std::move(datagram));
    return true;
  }
  return emscripten_websocket_send_binary(fd, datagram.data(), static_cast<uint32_t>(datagram.size())) ==
         EMSCRIPTEN_RESULT_SUCCESS;
}

bool connectWire(SocketState& s, const sockaddr_in& to) {
  if (!emscripten_websocket_is_supported()) return false;
  std::string url = std::string(pageIsSecure() ? "wss://" : "ws://") + nlweb::hostNameOf(ntohl(to.sin_addr.s_addr)) +
                    ":" + std::to_string(ntohs(to.sin_port)) + "/";
  EmscriptenWebSocketCreateAttributes attributes;
  emscripten_websocket_init_create_attributes(&attributes);
  attributes.url = url.c_str();
  attributes.createOnMainThread = EM_TRUE;
  EMSCRIPTEN_WEBSOCKET_T handle = emscripten_websocket_new(&attributes);
  if (handle <= 0) return false;
  wires()[handle];
  emscripten_websocket_set_onopen_callback(handle, nullptr, onOpen);
  emscripten_websocket_set_onmessage_callback(handle, nullptr, onMessage);
  emscripten_websocket_set_onclose_callback(handle, nullptr, onClose);
  emscripten_websocket_set_onerror_callback(handle, nullptr, onError);
  if (s.fd > 0) nlweb::closeWire(s.fd);
  s.fd = handle;
  return true;
}

ssize_t receiveOnWire(int fd, void* buffer, size_t size) {
  Wire* wire = wireOf(fd);
  if (wire == nullptr) {
    errno = ECONNREFUSED;
    return -1;
  }
  if (wire->inbox.empty()) {
    errno = wire->closed ? ECONNREFUSED : EAGAIN;
    return -1;
  }
  std::vector<uint8_t>& datagram = wire->inbox.front();
  size_t length = datagram.size();
  std::memcpy(buffer, datagram.data(), std::min(length, size));
  wire->inboxBytes -= length;
  wire->inbox.pop_front();
  return static_cast<ssize_t>(length);
}

}  // namespace nlsockets
