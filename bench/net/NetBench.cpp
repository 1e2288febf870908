// The message service on loopback: a host and two client services in this process.
//   TextRoundTrip     a text from client A to client B through the host and B's answer back;
//                     median and 90th percentile in milliseconds
//   RelayedTexts/N    A sends N texts per second to B for one second; how many arrive, and the rate
//   RawUdpRoundTrip   the peer measured beside it: a plain UDP echo between two sockets, the floor
//                     that loopback itself sets
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "net/NetService.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPort = 27400;

// One host and two clients, all in this process. ready becomes true only after hosting, both joins
// and both player creations succeed with positive ids. Any failure returns early with ready still
// false, and every networked benchmark then skips.
struct World {
  World() {
    if (!host.host(kPort)) return;
    if (!a.join("127.0.0.1", kPort) || !b.join("127.0.0.1", kPort)) return;
    idA = a.createPlayer("a");
    idB = b.createPlayer("b");
    ready = idA > 0 && idB > 0;
  }
  // Both clients are shut down before the host they are joined to.
  ~World() {
    a.shutdown();
    b.shutdown();
    host.shutdown();
  }
  NetService host, a, b;
  int32_t idA = -1, idB = -1;
  bool ready = false;
};

// A function-local static, built on the first call. All benchmarks share it, so later cases reuse
// the same connections and players.
World& world() {
  static World instance;
  return instance;
}

// Polls a service for a text to id, as a program's main loop would, up to a deadline.
bool waitForText(NetService& service, int32_t id, Clock::time_point deadline) {
  // The sender's id is only an out-parameter here and is ignored.
  int32_t sender = 0;
  while (Clock::now() < deadline) {
    if (service.takeMessage(id, sender)) return true;
    // Each check is 200 µs after the last, so an arrival can be seen up to about 200 µs late, and
    // that delay lands in the measured time.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

// Empties the id's queue so that texts left over from an earlier case are not counted as received.
void drain(NetService& service, int32_t id) {
  int32_t sender;
  while (service.takeMessage(id, sender)) {
  }
}

// Takes the values by copy so sorting leaves the caller's order alone. The index is truncated: 200
// samples at p = 0.9 give index floor(0.9 × 199) = 179. An empty set answers 0.
double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1))];
}

void TextRoundTrip(benchmark::State& state) {
  World& w = world();
  if (!w.ready) {
    state.SkipWithError("the services did not start");
    return;
  }
  std::vector<double> millis;
  int lost = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    w.a.sendMessage(w.idA, w.idB, "ping");
    // Both deadlines count from start, so one round trip waits at most 2 s in all. If B never sees
    // the ping, no pong is sent.
    bool ok = waitForText(w.b, w.idB, start + std::chrono::seconds(1));
    if (ok) {
      w.b.sendMessage(w.idB, w.idA, "pong");
      ok = waitForText(w.a, w.idA, start + std::chrono::seconds(2));
    }
    auto took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // Manual time is in seconds. Lost iterations still add their elapsed time here, but they are
    // left out of the percentiles.
    state.SetIterationTime(took / 1000.0);
    if (ok) {
      millis.push_back(took);
    } else {
      ++lost;
    }
  }
  state.counters["median_ms"] = percentile(millis, 0.5);
  state.counters["p90_ms"] = percentile(millis, 0.9);
  state.counters["lost"] = lost;
}
BENCHMARK(TextRoundTrip)->Name("round_trip/ours")->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

void RelayedTexts(benchmark::State& state) {
  World& w = world();
  if (!w.ready) {
    state.SkipWithError("the services did not start");
    return;
  }
  // The target rate in texts per second. Text n is due at start + 1,000,000 × n / rate µs; at
  // 2000/s, text 3 is due at 1500 µs.
  const int64_t rate = state.range(0);
  for (auto _ : state) {
    drain(w.b, w.idB);
    auto start = Clock::now();
    int64_t sent = 0;
    int64_t received = 0;
    int32_t sender;
    while (Clock::now() - start < std::chrono::seconds(1)) {
      auto due = start + std::chrono::microseconds(1000000 * sent / rate);
      if (Clock::now() >= due) {
        // Only successful sends advance sent. A failed send leaves the due time unchanged, so it
        // is retried on the next pass.
        if (w.a.sendMessage(w.idA, w.idB, "relayed text")) ++sent;
      } else {
        while (w.b.takeMessage(w.idB, sender)) ++received;
        // Sleeps until the next text is due, but never more than 500 µs, so B's queue is drained
        // often while A waits.
        std::this_thread::sleep_until(std::min(due, Clock::now() + std::chrono::microseconds(500)));
      }
    }
    // A 300 ms grace period after sending stops, to collect texts still in flight. Anything
    // arriving later counts as lost.
    auto quietUntil = Clock::now() + std::chrono::milliseconds(300);
    while (Clock::now() < quietUntil) {
      while (w.b.takeMessage(w.idB, sender)) ++received;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    state.counters["sent"] = static_cast<double>(sent);
    state.counters["received"] = static_cast<double>(received);
    state.counters["lost"] = static_cast<double>(sent - received);
    // Equal to received because the sending window is one second.
    state.counters["texts_per_s"] = static_cast<double>(received);
  }
}
BENCHMARK(RelayedTexts)->Arg(500)->Arg(1000)->Arg(2000)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);

void RawUdpRoundTrip(benchmark::State& state) {
  // right is bound to loopback with port 0 from the zeroed address, so the kernel picks a port.
  // getsockname reads that port back so left can connect to it.
  int left = socket(AF_INET, SOCK_DGRAM, 0);
  int right = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(right, reinterpret_cast<sockaddr*>(&at), sizeof(at));
  socklen_t size = sizeof(at);
  getsockname(right, reinterpret_cast<sockaddr*>(&at), &size);
  connect(left, reinterpret_cast<sockaddr*>(&at), sizeof(at));
  char record[2069] = {};
  std::vector<double> millis;
  for (auto _ : state) {
    auto start = Clock::now();
    send(left, record, sizeof(record), 0);
    sockaddr_in from{};
    socklen_t fromSize = sizeof(from);
    // recvfrom records left's address so the echo can be sent back to it.
    recvfrom(right, record, sizeof(record), 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
    sendto(right, record, sizeof(record), 0, reinterpret_cast<sockaddr*>(&from), fromSize);
    recv(left, record, sizeof(record), 0);
    millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  state.counters["median_ms"] = percentile(millis, 0.5);
  close(left);
  close(right);
}
// This case uses automatic timing, while the networked ones use manual timing; only the median is
// added as a counter.
BENCHMARK(RawUdpRoundTrip)->Name("round_trip/raw_udp")->Iterations(2000);

}  // namespace
