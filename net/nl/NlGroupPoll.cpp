// nlPollGroup on the desktop: which members of a group can be read without waiting. A datagram
// connection is readable when its queue holds a datagram or its peer is gone; polling it first takes
// what waits on its listening socket.
#include <poll.h>

#include <algorithm>

#include "net/nl/NlSocketTable.h"

using namespace nlsockets;

NLint nlPollGroup(NLint group, NLint status, NLsocket* sockets, NLint maxSockets, NLint timeoutMillis) {
  if (status != NL_READ_STATUS || sockets == nullptr || maxSockets < 0) return fail(NL_WRONG_TYPE, NL_INVALID);
  auto deadline = SteadyClock::now() + std::chrono::milliseconds(std::max(0, timeoutMillis));
  Layer& l = layer();
  for (;;) {
    NLint count = 0;
    // The descriptors to wait on when nothing is ready yet; the references keep them open.
    std::vector<SocketRef> watched;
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
            if (SocketRef listener = findSocket(l, s->listener)) watched.push_back(listener);
          }
          readable = !s->queue.empty() || s->gone;
        } else if (s->fd >= 0) {
          pollfd p{s->fd, POLLIN, 0};
          readable = poll(&p, 1, 0) > 0;
          watched.push_back(s);
        }
        if (readable) sockets[count++] = member;
      }
    }
    auto now = SteadyClock::now();
    if (count > 0 || now >= deadline) {
      setError(NL_NO_ERROR);
      return count;
    }
    // Wait for the next datagram rather than a fixed time, so that a busy listening socket is read
    // promptly; at most a few milliseconds, so that keep-alives and time limits stay on time.
    auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    int waitMillis = static_cast<int>(std::clamp<long long>(remaining, 1, 5));
    if (watched.empty()) {
      nlThreadSleep(waitMillis);
    } else {
      std::vector<pollfd> descriptors;
      for (const SocketRef& w : watched) descriptors.push_back({w->fd, POLLIN, 0});
      poll(descriptors.data(), descriptors.size(), waitMillis);
    }
  }
}
