// Inside the socket layer: the WebSocket side of a listening datagram socket. A browser has no UDP,
// so a page speaks to a host over WebSocket on the TCP port with the listening socket's number; each
// WebSocket message carries one datagram exactly as it would travel over UDP (tag, then bytes), so
// the emulated connections, their reliability and every cap of the listener hold for these peers as
// for UDP ones. The gate turns WebSocket peers into datagram sources with keys of their own and
// sends datagrams back to them; the listener (NlDatagramListener.cpp) does the rest.
//
// The WebSocket protocol itself (handshake, framing, masking, closing) is libwebsockets'; a build
// without it has a gate that never opens, and hosts then serve UDP peers only.
//
// Bounds, so that a flood of connects costs bounded memory: TCP connections the library holds
// (handshakes included, each given up after a few seconds), peers at once and per source address,
// peers that say no hello in time, message size, and what waits to be sent per peer and in all.
// Origin rule for peers that send one (pages): the Origin's host must be the host the page asked
// for in its Host header (the page came from the host's machine), or the Origin must be in the
// listener's allow-list; peers without an Origin (not a page) are accepted.
//
// Not thread-safe on its own: every call, and every callback it causes, runs under the layer's lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nlsockets {

// Keys of WebSocket peers have the top bit set; keys of UDP peers fit in 48 bits.
inline constexpr uint64_t kWebPeerKeyBit = uint64_t{1} << 63;

// Caps of the WebSocket side.
inline constexpr size_t kWebMaxPeers = 300;
inline constexpr size_t kWebMaxPeersPerSource = 64;
inline constexpr int kWebHelloMillis = 2000;
inline constexpr int kWebHandshakeSeconds = 4;
inline constexpr size_t kWebMaxOutgoingPerPeer = 640 * 1024;
inline constexpr size_t kWebMaxOutgoingTotal = 16 * 1024 * 1024;

class WebSocketGate {
 public:
  struct Arrival {
    uint64_t key;
    std::vector<uint8_t> datagram;  // tag, then bytes
  };

  // Listens on TCP port (every interface); null when the library is missing or the port is taken.
  // Messages longer than maxMessage bytes close their peer. allowedOrigins: origins accepted beyond
  // the same-host rule, separated by blanks or commas; "*" accepts every origin.
  static std::shared_ptr<WebSocketGate> open(uint16_t port, size_t maxMessage, const std::string& allowedOrigins);
  virtual ~WebSocketGate() = default;

  // Serves the TCP connections without waiting: handshakes, reads and writes, time limits. Whole
  // messages are appended to arrivals and the keys of peers whose connection ended to closed.
  virtual void service(std::vector<Arrival>& arrivals, std::vector<uint64_t>& closed) = 0;
  // Queues one datagram for a peer; false when the peer is unknown or its share is spent (the
  // datagram is lost, as on a busy UDP link).
  virtual bool send(uint64_t key, uint8_t tag, const void* data, size_t size) = 0;
  // The peer now has a datagram connection: it no longer needs to say hello in time.
  virtual void bind(uint64_t key) = 0;
  // Ends a peer's connection once what was queued for it has gone out.
  virtual void closePeer(uint64_t key) = 0;
  // Closes every connection and stops listening.
  virtual void shutdown() = 0;
  // Peers (TCP connections past the handshake) held now, and the bytes waiting for them.
  virtual size_t peerCount() const = 0;
  virtual size_t heldBytes() const = 0;
};

// Whether origin (the page's, "scheme://host[:port]") may connect to a server the page reached as
// hostHeader ("host[:port]"), given the allow-list of WebSocketGate::open.
bool webOriginAllowed(const std::string& origin, const std::string& hostHeader, const std::string& allowedOrigins);

}  // namespace nlsockets
