// A measurement, not a test: what a flood of datagrams costs a message service host running in a
// program of its own (net_test_peer), and whether the host still serves its own player and a
// joined client afterwards.
//
//   net_flood_measure PEER SCENARIO [SECONDS]
//
//   large      8 senders that said hello, 64 KB datagrams, as fast as they go (10 s)
//   stranger   1 sender that never said hello, 1 KB datagrams, up to 150,000 a second (5 s)
//   sources    16 senders that said hello, 64 KB datagrams, as fast as they go (5 s)
//   hellos     hellos from ever new loopback addresses (64 ports x 8,192 addresses of 127/8, the
//              source address chosen per datagram), 50,000 a second (10 s)
//   silent     16 peers that join and then never acknowledge anything (but send keep-alives every
//              200 ms throughout), while the host sends texts to everyone, 600 a second (5 s);
//              afterwards the count is asked again past the link time limit, by when the silent
//              peers must be gone
//
// PEER is a net_test_peer executable, so that builds of different versions can be compared. Prints
// the datagrams sent, the host's peak and current resident memory, the answers of the host's own
// player and of the client after the flood, and how long the host takes to end (or that it did
// not end within 30 s). Loopback only.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class Peer {
 public:
  explicit Peer(const char* program) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
    pid = fork();
    if (pid == 0) {
      dup2(toChild[0], 0);
      dup2(fromChild[1], 1);
      close(toChild[1]);
      close(fromChild[0]);
      execl(program, program, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    in = toChild[1];
    out = fromChild[0];
  }
  ~Peer() {
    close(in);
    close(out);
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  // One command and its answer line, or "<no answer>" after timeoutMillis.
  std::string ask(const std::string& command, int timeoutMillis = 5000) {
    std::string line = command + "\n";
    if (write(in, line.data(), line.size()) < 0) return "<no answer>";
    std::string answer;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMillis);
    while (Clock::now() < deadline) {
      pollfd ready{out, POLLIN, 0};
      if (poll(&ready, 1, 50) <= 0) continue;
      char c;
      if (read(out, &c, 1) != 1) break;
      if (c == '\n') return answer;
      answer += c;
    }
    return "<no answer>";
  }
  // "VmHWM" or "VmRSS" of the process in KB.
  long memoryKb(const char* field) const {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field) + 1));
    }
    return -1;
  }
  pid_t pid = -1;

 private:
  int in = -1;
  int out = -1;
};

int rawSocket() { return socket(AF_INET, SOCK_DGRAM, 0); }

// Sends a datagram to to from the given loopback source address (any address of 127/8 is this
// machine's), through the socket's own port.
bool sendFrom(int fd, uint32_t source, const void* data, size_t size, const sockaddr_in& to) {
  iovec part{const_cast<void*>(data), size};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
  msghdr message{};
  message.msg_name = const_cast<sockaddr_in*>(&to);
  message.msg_namelen = sizeof(to);
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof(control);
  cmsghdr* c = CMSG_FIRSTHDR(&message);
  c->cmsg_level = IPPROTO_IP;
  c->cmsg_type = IP_PKTINFO;
  c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
  in_pktinfo info{};
  info.ipi_spec_dst.s_addr = htonl(source);
  std::memcpy(CMSG_DATA(c), &info, sizeof(info));
  return sendmsg(fd, &message, 0) >= 0;
}

// A join record as a peer sends it: magic, length 152, to 0, from 0, an empty player, kind 1.
std::vector<char> joinRecord() {
  std::vector<char> record(1 + 2068, 0);
  record[0] = 'D';
  std::memcpy(record.data() + 1, "ZRKN", 4);
  record[1 + 4] = static_cast<char>(152);
  record[1 + 16] = -1;  // socket -1
  record[1 + 17] = -1;
  record[1 + 18] = -1;
  record[1 + 19] = -1;
  record[1 + 2064] = 1;
  return record;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: net_flood_measure PEER large|stranger|sources|hellos|silent [SECONDS]\n");
    return 2;
  }
  std::string scenario = argv[2];
  int senders = 8, size = 65000, seconds = 10;
  long perSecond = 0;  // 0: no cap
  bool hello = true;
  bool newSources = false;  // each datagram from a new source address
  bool silentPeers = false;
  if (scenario == "stranger") {
    senders = 1, size = 1024, seconds = 5, perSecond = 150000, hello = false;
  } else if (scenario == "sources") {
    senders = 16, seconds = 5;
  } else if (scenario == "hellos") {
    senders = 64, size = 1, seconds = 10, perSecond = 50000, hello = false, newSources = true;
  } else if (scenario == "silent") {
    senders = 16, size = 2068, seconds = 5, silentPeers = true;
  } else if (scenario != "large") {
    std::fprintf(stderr, "unknown scenario %s\n", scenario.c_str());
    return 2;
  }
  if (argc > 3) seconds = std::atoi(argv[3]);
  const uint16_t port = 27390;

  Peer host(argv[1]), client(argv[1]);
  if (host.ask("host " + std::to_string(port)) != "1" || host.ask("create hostess") != "101" ||
      client.ask("join 127.0.0.1 " + std::to_string(port)) != "1") {
    std::fprintf(stderr, "could not set up the host and its client\n");
    return 1;
  }
  std::string anna = client.ask("create anna");
  long startKb = host.memoryKb("VmRSS:");

  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(port);
  std::vector<int> sockets;
  for (int i = 0; i < senders; ++i) {
    sockets.push_back(rawSocket());
    if (hello) sendto(sockets.back(), "C", 1, 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
  }
  std::string silentCount = "-";
  std::atomic<bool> keepAliveStop = false;
  std::thread keepAlives;
  long sent = 0;
  auto start = Clock::now();
  auto end = start + std::chrono::seconds(seconds);
  if (silentPeers) {
    // They join, take the acceptance and then read nothing, acknowledge nothing.
    std::vector<char> join = joinRecord();
    for (int s : sockets) {
      sendto(s, "C", 1, 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
      sendto(s, join.data(), join.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    silentCount = host.ask("count");
    keepAlives = std::thread([&] {
      while (!keepAliveStop) {
        for (int s : sockets) sendto(s, "K", 1, 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
    });
    start = Clock::now();
    end = start + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
      auto second = Clock::now();
      host.ask("sendmany 101 0 600", 5000);
      sent += 600;
      std::this_thread::sleep_until(second + std::chrono::seconds(1));
    }
  } else {
    std::vector<char> datagram(static_cast<size_t>(size), 'x');
    datagram[0] = newSources ? 'C' : 'D';
    uint32_t nextSource = 0;
    while (Clock::now() < end) {
      for (int s : sockets) {
        if (newSources) {
          // 127.1.0.0 upwards, one address per round, so that every (address, port) is new.
          if (sendFrom(s, 0x7F010000u + (nextSource / static_cast<uint32_t>(senders)) % (1u << 16), datagram.data(),
                       datagram.size(), to)) {
            ++sent;
          }
          ++nextSource;
        } else if (sendto(s, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to)) > 0) {
          ++sent;
        }
      }
      if (perSecond > 0) {
        auto due = start + std::chrono::microseconds(sent * 1000000 / perSecond);
        if (due > Clock::now()) std::this_thread::sleep_until(due);
      }
    }
  }
  double took = std::chrono::duration<double>(Clock::now() - start).count();
  long peakKb = host.memoryKb("VmHWM:");
  std::this_thread::sleep_for(std::chrono::seconds(1));
  long afterKb = host.memoryKb("VmRSS:");

  std::string hostCount = host.ask("count");
  std::string hostText = host.ask("send 101 101 own text") == "1" ? host.ask("waitget 101 2000") : "<not sent>";
  while (hostText.rfind("text ", 0) == 0) hostText = host.ask("waitget 101 2000");  // the flood's texts
  std::string clientCount = client.ask("count");
  std::string clientSend = client.ask("send " + anna + " 101 client text");
  std::string clientText = host.ask("waitget 101 2000");
  while (clientText.rfind("text ", 0) == 0) clientText = host.ask("waitget 101 2000");  // the flood's texts
  std::string hostToClient = host.ask("send 101 " + anna + " host text") == "1" ? "sent" : "<not sent>";
  std::string atClient = client.ask("waitget " + anna + " 2000");
  while (atClient.rfind("text ", 0) == 0) atClient = client.ask("waitget " + anna + " 2000");
  std::string laterCount = "-";
  if (silentPeers) {
    // Past the link time limit the silent peers are gone.
    std::this_thread::sleep_for(std::chrono::seconds(16));
    laterCount = host.ask("count");
    keepAliveStop = true;
    keepAlives.join();
  }
  auto endStart = Clock::now();
  std::string ended = host.ask("end", 30000);
  double endTook = std::chrono::duration<double>(Clock::now() - endStart).count();

  std::printf("scenario %s: %d sender(s), %d-byte datagrams, %ld sent in %.1f s (%.0f a second)\n", scenario.c_str(),
              senders, size, sent, took, sent / took);
  std::printf("host memory: %ld KB before, %ld KB peak, %ld KB one second after\n", startKb, peakKb, afterKb);
  std::printf("host's own player: count %s, own text \"%s\"\n", hostCount.c_str(), hostText.c_str());
  std::printf("client: count %s, send %s, its text at the host \"%s\"\n", clientCount.c_str(), clientSend.c_str(),
              clientText.c_str());
  std::printf("host to client: %s, at the client \"%s\"\n", hostToClient.c_str(), atClient.c_str());
  if (silentPeers) {
    std::printf("count with the silent peers joined %s, 16 s after the flood %s\n", silentCount.c_str(),
                laterCount.c_str());
  }
  if (ended == "ended") {
    std::printf("host ended after %.2f s\n", endTook);
  } else {
    std::printf("host did not end within 30 s\n");
  }
  for (int s : sockets) close(s);
  return 0;
}
