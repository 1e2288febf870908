// The WebSocket side of a listening datagram socket over libwebsockets (see NlWebSocketGate.h for
// what it does and its bounds). libwebsockets was chosen because it is a small C library that
// Debian keeps current, does the whole server protocol (handshake, framing, masking, fragments,
// closing, handshake time limits, a cap on descriptors) and can be served without a thread of its
// own, so the layer drives it from the calls it already makes under its lock.
//
// Every message received is trusted for nothing: it is one datagram, and the listener checks its
// tag and size like a UDP one. Fragments are joined up to the gate's message limit.
#include "net/nl/NlWebSocketGate.h"

#include <arpa/inet.h>
#include <libwebsockets.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <unordered_map>

namespace nlsockets {

namespace {

using Clock = std::chrono::steady_clock;

// Whole messages handed over per service call, so a flood cannot grow the hand-over without bound.
constexpr size_t kArrivalsPerService = 4096;
constexpr size_t kArrivalBytesPerService = 4 << 20;
// Connections the library may hold, handshakes included (it refuses more), and handshakes whose
// headers it reads at once.
constexpr unsigned kLibraryDescriptors = kWebMaxPeers + 64;
constexpr unsigned short kHeaderPool = 32;
// Bytes read at a time and the size of the library's service buffer.
constexpr size_t kReceiveBuffer = 4096;

class LwsGate final : public WebSocketGate {
 public:
  LwsGate(size_t maxMessage, std::string allowedOrigins)
      : maxMessage(maxMessage), allowedOrigins(std::move(allowedOrigins)) {}
  ~LwsGate() override { shutdown(); }

  bool start(uint16_t port);
  void service(std::vector<Arrival>& arrivals, std::vector<uint64_t>& closed) override;
  bool send(uint64_t key, uint8_t tag, const void* data, size_t size) override;
  void bind(uint64_t key) override;
  void closePeer(uint64_t key) override;
  void shutdown() override;
  size_t peerCount() const override { return peers.size(); }
  size_t heldBytes() const override { return outgoingTotal + arrivalBytes; }

  static int callback(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len);

 private:
  struct Peer {
    lws* wsi = nullptr;
    std::string source;
    Clock::time_point since;
    bool bound = false;
    bool closing = false;
    bool oversized = false;  // the message being joined went past the limit: the peer is closed
    std::vector<uint8_t> joining;
    std::deque<std::vector<uint8_t>> outgoing;
    size_t outgoingBytes = 0;
  };

  int onEvent(lws* wsi, lws_callback_reasons reason, uint64_t* key, void* in, size_t len);
  bool admit(lws* wsi, uint64_t* key);
  void forget(uint64_t key);
  int write(Peer& peer);

  size_t maxMessage;
  std::string allowedOrigins;
  lws_context* context = nullptr;
  lws_protocols protocols[2]{};
  std::unordered_map<uint64_t, Peer> peers;
  std::map<std::string, size_t> perSource;
  uint64_t nextKey = 1;
  size_t outgoingTotal = 0;
  std::vector<Arrival>* arrivals = nullptr;  // set while service runs
  std::vector<uint64_t>* closed = nullptr;
  std::vector<uint64_t> closedLater;  // peers that ended outside service (shutdown)
  size_t arrivalCount = 0;
  size_t arrivalBytes = 0;
};

// Whether a TCP socket can listen on port now. Asked first because the library, when its own bind
// fails, leaves a little memory behind each time.
bool portFree(uint16_t port) {
  int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  int on = 1;
  setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(port);
  bool free = bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  close(probe);
  return free;
}

bool LwsGate::start(uint16_t port) {
  if (!portFree(port)) return false;
  static std::once_flag quiet;
  std::call_once(quiet, [] { lws_set_log_level(0, nullptr); });  // failures are answered, not logged
  protocols[0].name = "pairly-datagrams";
  protocols[0].callback = &LwsGate::callback;
  protocols[0].per_session_data_size = sizeof(uint64_t);
  protocols[0].rx_buffer_size = kReceiveBuffer;
  lws_context_creation_info info;
  std::memset(&info, 0, sizeof(info));
  info.port = port;
  info.protocols = protocols;
  info.gid = -1;
  info.uid = -1;
  info.user = this;
  info.options = LWS_SERVER_OPTION_FAIL_UPON_UNABLE_TO_BIND;
  info.fd_limit_per_thread = kLibraryDescriptors;
  info.count_threads = 1;
  info.timeout_secs = kWebHandshakeSeconds;
  info.max_http_header_pool = kHeaderPool;
  info.pt_serv_buf_size = kReceiveBuffer;
  context = lws_create_context(&info);
  return context != nullptr;
}

int LwsGate::callback(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len) {
  lws_context* context = wsi != nullptr ? lws_get_context(wsi) : nullptr;
  auto* gate = context != nullptr ? static_cast<LwsGate*>(lws_context_user(context)) : nullptr;
  if (gate == nullptr) return lws_callback_http_dummy(wsi, reason, user, in, len);
  return gate->onEvent(wsi, reason, static_cast<uint64_t*>(user), in, len);
}

// A handshake that passed the origin rule becomes a peer, unless the caps are reached.
bool LwsGate::admit(lws* wsi, uint64_t* key) {
  char source[64] = "";
  lws_get_peer_simple(wsi, source, sizeof(source));
  if (peers.size() >= kWebMaxPeers || perSource[source] >= kWebMaxPeersPerSource) {
    if (perSource[source] == 0) perSource.erase(source);
    return false;
  }
  *key = kWebPeerKeyBit | nextKey++;
  Peer& peer = peers[*key];
  peer.wsi = wsi;
  peer.source = source;
  peer.since = Clock::now();
  ++perSource[source];
  return true;
}

void LwsGate::forget(uint64_t key) {
  auto found = peers.find(key);
  if (found == peers.end()) return;
  outgoingTotal -= found->second.outgoingBytes;
  auto source = perSource.find(found->second.source);
  if (source != perSource.end() && --source->second == 0) perSource.erase(source);
  peers.erase(found);
  if (closed != nullptr) {
    closed->push_back(key);
  } else {
    closedLater.push_back(key);
  }
}

int LwsGate::write(Peer& peer) {
  if (!peer.outgoing.empty()) {
    std::vector<uint8_t>& next = peer.outgoing.front();
    // The library wants room for its frame header in front of the bytes.
    std::vector<uint8_t> framed(LWS_PRE + next.size());
    std::memcpy(framed.data() + LWS_PRE, next.data(), next.size());
    int written = lws_write(peer.wsi, framed.data() + LWS_PRE, next.size(), LWS_WRITE_BINARY);
    outgoingTotal -= next.size();
    peer.outgoingBytes -= next.size();
    peer.outgoing.pop_front();
    if (written < static_cast<int>(framed.size() - LWS_PRE)) return -1;
    if (!peer.outgoing.empty()) {
      lws_callback_on_writable(peer.wsi);
      return 0;
    }
  }
  if (peer.closing) {
    lws_close_reason(peer.wsi, LWS_CLOSE_STATUS_NORMAL, nullptr, 0);
    return -1;
  }
  return 0;
}

int LwsGate::onEvent(lws* wsi, lws_callback_reasons reason, uint64_t* key, void* in, size_t len) {
  switch (reason) {
    case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION: {
      int originLength = lws_hdr_total_length(wsi, WSI_TOKEN_ORIGIN);
      if (originLength <= 0) return 0;  // not a page
      std::string origin(static_cast<size_t>(originLength) + 1, '\0');
      std::string host(static_cast<size_t>(std::max(0, lws_hdr_total_length(wsi, WSI_TOKEN_HOST))) + 1, '\0');
      if (lws_hdr_copy(wsi, origin.data(), static_cast<int>(origin.size()), WSI_TOKEN_ORIGIN) < 0) return 1;
      if (lws_hdr_copy(wsi, host.data(), static_cast<int>(host.size()), WSI_TOKEN_HOST) < 0) return 1;
      origin.resize(std::strlen(origin.c_str()));
      host.resize(std::strlen(host.c_str()));
      return webOriginAllowed(origin, host, allowedOrigins) ? 0 : 1;
    }
    case LWS_CALLBACK_ESTABLISHED:
      if (key == nullptr) return -1;
      *key = 0;
      return admit(wsi, key) ? 0 : -1;
    case LWS_CALLBACK_RECEIVE: {
      if (key == nullptr) return -1;
      auto found = peers.find(*key);
      if (found == peers.end()) return -1;
      Peer& peer = found->second;
      if (lws_is_first_fragment(wsi)) peer.joining.clear();
      if (peer.joining.size() + len > maxMessage) peer.oversized = true;
      if (peer.oversized) return -1;
      const auto* bytes = static_cast<const uint8_t*>(in);
      peer.joining.insert(peer.joining.end(), bytes, bytes + len);
      if (!lws_is_final_fragment(wsi) || lws_remaining_packet_payload(wsi) > 0) return 0;
      // A datagram that cannot be handed over now is lost, as one on a full UDP buffer.
      if (arrivals != nullptr && !peer.joining.empty() && arrivalCount < kArrivalsPerService &&
          arrivalBytes + peer.joining.size() <= kArrivalBytesPerService) {
        arrivalBytes += peer.joining.size();
        ++arrivalCount;
        arrivals->push_back({*key, std::move(peer.joining)});
      }
      peer.joining.clear();
      return 0;
    }
    case LWS_CALLBACK_SERVER_WRITEABLE: {
      if (key == nullptr) return -1;
      auto found = peers.find(*key);
      return found == peers.end() ? -1 : write(found->second);
    }
    case LWS_CALLBACK_CLOSED:
      if (key != nullptr && *key != 0) forget(*key);
      return 0;
    default:
      return lws_callback_http_dummy(wsi, reason, key, in, len);
  }
}

void LwsGate::service(std::vector<Arrival>& arrivalsOut, std::vector<uint64_t>& closedOut) {
  closedOut.insert(closedOut.end(), closedLater.begin(), closedLater.end());
  closedLater.clear();
  if (context == nullptr) return;
  // Peers that never said hello give their place up.
  auto now = Clock::now();
  for (auto& [key, peer] : peers) {
    if (!peer.bound && !peer.closing && now - peer.since > std::chrono::milliseconds(kWebHelloMillis)) {
      closePeer(key);
    }
  }
  arrivals = &arrivalsOut;
  closed = &closedOut;
  arrivalCount = 0;
  arrivalBytes = 0;
  // A negative time makes the library look at its connections and return without waiting.
  lws_service(context, -1);
  arrivals = nullptr;
  closed = nullptr;
  arrivalBytes = 0;
}

bool LwsGate::send(uint64_t key, uint8_t tag, const void* data, size_t size) {
  auto found = peers.find(key);
  if (found == peers.end() || found->second.closing) return false;
  Peer& peer = found->second;
  size_t cost = size + 1;
  if (peer.outgoingBytes + cost > kWebMaxOutgoingPerPeer || outgoingTotal + cost > kWebMaxOutgoingTotal) return false;
  std::vector<uint8_t> datagram(cost);
  datagram[0] = tag;
  if (size > 0) std::memcpy(datagram.data() + 1, data, size);
  peer.outgoing.push_back(std::move(datagram));
  peer.outgoingBytes += cost;
  outgoingTotal += cost;
  lws_callback_on_writable(peer.wsi);
  return true;
}

void LwsGate::bind(uint64_t key) {
  auto found = peers.find(key);
  if (found != peers.end()) found->second.bound = true;
}

void LwsGate::closePeer(uint64_t key) {
  auto found = peers.find(key);
  if (found == peers.end() || found->second.closing) return;
  found->second.closing = true;
  lws_callback_on_writable(found->second.wsi);
}

void LwsGate::shutdown() {
  if (context == nullptr) return;
  lws_context* ending = context;
  context = nullptr;
  lws_context_destroy(ending);  // closes every peer, which forgets it
  peers.clear();
  perSource.clear();
  outgoingTotal = 0;
}

}  // namespace

std::shared_ptr<WebSocketGate> WebSocketGate::open(uint16_t port, size_t maxMessage,
                                                   const std::string& allowedOrigins) {
  auto gate = std::make_shared<LwsGate>(maxMessage, allowedOrigins);
  if (!gate->start(port)) return nullptr;
  return gate;
}

}  // namespace nlsockets
