// One end of an emulated datagram connection (NL_UNRELIABLE, connected or accepted): the reliable,
// in-order delivery over UDP (sequence numbers, acknowledgements, resends), keep-alives and the link
// time limit, a connected client's reads, and every datagram end's writes.
//
// Written against the wire of NlSocketTable.h (UDP on the desktop, a WebSocket in a page), so the
// same reliability serves both. Not owned here: the listening socket that sorts incoming datagrams into accepted
// connections and gives connections up (NlDatagramListener.cpp), and the socket table (NlSocketTable.cpp). The caller
// holds the layer's lock.
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "net/nl/NlSocketTable.h"
#include "runtime/ByteReader.h"
#include "runtime/ByteWriter.h"
#include "runtime/EngineAssert.h"

namespace nlsockets {

namespace {

// Resending of unacknowledged data: how many datagrams at a time, and at most how far apart while
// the other end stays silent.
constexpr int kRetransmitBurst = 16;
constexpr auto kLongestRetransmit = std::chrono::milliseconds(1000);

void putSequence(uint8_t* out, uint32_t value) { ByteWriter::littleAt(out, value, 4); }

// Sequence numbers wrap: a comes before b when it lies less than half the range behind.
bool comesBefore(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) < 0; }

// A connected client that has been quiet for a while says it is still there; until it has heard
// its server it says hello instead, in case its first hello was lost.
void keepAlive(SocketState& s, SteadyClock::time_point now) {
  if (now - s.lastSent >= keepAliveInterval(s.linkTimeoutMillis)) {
    sendOnLink(s, s.fd, s.heardPeer ? kTagKeepAlive : kTagHello, nullptr, 0);
    s.lastSent = now;
  }
}

}  // namespace

uint32_t getSequence(const uint8_t* in) { return static_cast<uint32_t>(ByteReader::littleAt(in, 4)); }

bool linkDown(const SocketState& s, SteadyClock::time_point now) { return now < s.dropUntil; }

bool sendOnLink(const SocketState& s, int fd, uint8_t tag, const void* data, size_t size) {
  if (linkDown(s, SteadyClock::now())) return true;
  if (s.role == Role::accepted && s.web) return s.web->send(s.peerKey, tag, data, size);
  return sendTagged(fd, tag, data, size, s.role == Role::accepted ? &s.peer : nullptr);
}

void releaseQueuedBytes(Layer& l, size_t cost) {
  // A count below what is queued would wrap and turn every cap off.
  ENGINE_ASSERT(l.queuedBytes >= cost, "the layer's queued bytes include every queue's");
  l.queuedBytes -= cost;
}

void dropUnacknowledged(Layer& l, SocketState& s) {
  releaseQueuedBytes(l, s.unacknowledgedBytes);
  s.unacknowledgedBytes = 0;
  s.unacknowledged.clear();
}

// A datagram the system could not send now goes out with the next resend. What waits for the other
// end's acknowledgement counts against this end's own share, so a peer that never acknowledges
// fills only its own.
NLint sendSequenced(Layer& l, SocketState& s, int fd, const void* data, NLint size) {
  size_t cost = static_cast<size_t>(size) + kSequencedHeader + kQueuedDatagramOverhead;
  if (s.unacknowledged.size() >= kNlMaxUnacknowledged || s.unacknowledgedBytes + cost > kNlMaxUnacknowledgedBytes ||
      l.queuedBytes + cost > kNlMaxQueuedBytesTotal) {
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
  if (s.unacknowledged.empty()) s.ackAwaitedSince = now;
  s.unacknowledged.push_back({s.sendNext++, std::move(datagram), now});
  s.unacknowledgedBytes += cost;
  ENGINE_ASSERT(s.unacknowledgedBytes <= kNlMaxUnacknowledgedBytes, "a connection's unacknowledged data is capped");
  l.queuedBytes += cost;
  s.lastSent = now;
  return size;
}

void takeAck(Layer& l, SocketState& s, uint32_t next) {
  if (comesBefore(s.sendNext, next)) return;  // acknowledges what was never sent
  bool progress = false;
  while (!s.unacknowledged.empty() && comesBefore(s.unacknowledged.front().sequence, next)) {
    size_t cost = s.unacknowledged.front().datagram.size() + 1 + kQueuedDatagramOverhead;
    ENGINE_ASSERT(s.unacknowledgedBytes >= cost, "a connection's unacknowledged bytes include every datagram's");
    s.unacknowledgedBytes -= cost;
    releaseQueuedBytes(l, cost);
    s.unacknowledged.pop_front();
    progress = true;
  }
  if (progress) {
    s.retransmitAfter = kFirstRetransmit;
    s.ackAwaitedSince = SteadyClock::now();
  }
}

void sendAck(SocketState& s, int fd, SteadyClock::time_point now) {
  uint8_t next[4];
  putSequence(next, s.receiveNext);
  sendOnLink(s, fd, kTagAck, next, sizeof(next));
  s.ackDue = false;
  s.lastSent = now;
}

// Waits longer each time the other end stays silent.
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

// Keep-alives from a peer that takes nothing do not keep its connection: its unacknowledged data
// would otherwise be held, and resent, for as long as it likes.
bool linkTimedOut(const SocketState& s, SteadyClock::time_point now) {
  if (s.linkTimeoutMillis <= 0) return false;
  const auto limit = std::chrono::milliseconds(s.linkTimeoutMillis);
  return now - s.lastHeard > limit || (!s.unacknowledged.empty() && now - s.ackAwaitedSince > limit);
}

bool connectDatagram(SocketState& s, const sockaddr_in& to) {
  if (!connectWire(s, to)) return fail(NL_SYSTEM_ERROR, false);
  s.role = Role::connected;
  if (!sendTagged(s.fd, kTagHello, nullptr, 0, nullptr)) return fail(NL_SYSTEM_ERROR, false);
  s.lastSent = SteadyClock::now();
  s.lastHeard = s.lastSent;
  return true;
}

// Control datagrams are taken in passing. Once the server said goodbye, its port was reported
// closed or it stayed silent past the link time limit, the connection is gone for good.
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
    ssize_t n = receiveOnWire(s.fd, datagram.data(), static_cast<size_t>(readSize));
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
  if (linkTimedOut(s, now)) return lose();
  if (s.ackDue) sendAck(s, s.fd, now);
  retransmit(s, s.fd, now);
  keepAlive(s, now);
  return 0;
}

NLint writeDatagram(Layer& l, SocketState& s, const void* buffer, NLint size) {
  if (size > kNlMaxDatagram) return fail(NL_LIMIT, NL_INVALID);
  if (s.role == Role::connected) {
    if (s.gone) return fail(NL_SOCK_DISCONNECT, NL_INVALID);
    return sendSequenced(l, s, s.fd, buffer, size);
  }
  if (s.role == Role::accepted) {
    if (s.gone) return fail(NL_SOCK_DISCONNECT, NL_INVALID);
    SocketRef listener = findSocket(l, s.listener);
    if (!listener) return fail(NL_SOCK_DISCONNECT, NL_INVALID);
    return sendSequenced(l, s, listener->fd, buffer, size);
  }
  return fail(NL_WRONG_TYPE, NL_INVALID);
}

}  // namespace nlsockets
