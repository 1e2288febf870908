// The WebSocket side in a build without libwebsockets (the handheld's): it never opens, and a host
// serves its UDP peers only.
#include "net/nl/NlWebSocketGate.h"

namespace nlsockets {

std::shared_ptr<WebSocketGate> WebSocketGate::open(uint16_t, size_t, const std::string&) { return nullptr; }

}  // namespace nlsockets
