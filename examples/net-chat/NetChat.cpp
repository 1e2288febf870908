// A text chat over the message service, in a terminal: one program hosts, others join, all on this
// machine or a network. Lines typed go to everyone; commands start with "/". A host also lets
// browser pages join (NetChatPage.cpp), over WebSocket on the TCP port with the same number.
//
//   net-chat host NAME [PORT]           serve and chat as NAME
//   net-chat join HOST NAME [PORT]      join the chat at HOST
//   net-chat --help                     the usage (status 0; a mistaken command line: status 2)
//
//   /who           list the players      /to ID TEXT   a text to one player
//   /quit          leave (end of input does the same)
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ChatSession.h"

namespace {

// The addresses other machines can reach this one at: every IPv4 address of an interface that is
// up, loopback only when there is nothing else.
std::vector<std::string> reachableAddresses() {
  std::vector<std::string> outside, loopback;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) == 0) {
    for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
      if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_UP) == 0) {
        continue;
      }
      char text[INET_ADDRSTRLEN];
      const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
      if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text)) == nullptr) continue;
      ((entry->ifa_flags & IFF_LOOPBACK) != 0 ? loopback : outside).push_back(text);
    }
    freeifaddrs(list);
  }
  if (!outside.empty()) return outside;
  return loopback.empty() ? std::vector<std::string>{"127.0.0.1"} : loopback;
}

int usage() {
  std::fprintf(stderr, "usage: net-chat host NAME [PORT] | net-chat join HOST NAME [PORT]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf("usage: net-chat host NAME [PORT] | net-chat join HOST NAME [PORT]\n");
    return 0;
  }
  if (argc < 3) return usage();
  std::string mode = argv[1];
  std::string me;
  if (mode == "host" && argc <= 4) {
    std::string port = argc == 4 ? argv[3] : "27013";
    me = startChat(true, "", port, argv[2]);
    if (me.empty()) return 1;
    // Asked of the system rather than of the service: the service's own probe of the default port
    // fails while this program serves on it.
    for (const std::string& address : reachableAddresses()) {
      std::printf("* serving; others join with: net-chat join %s NAME %s\n", address.c_str(), port.c_str());
    }
    std::fflush(stdout);
  } else if (mode == "join" && argc >= 4 && argc <= 5) {
    me = startChat(false, argv[2], argc == 5 ? argv[4] : "27013", argv[3]);
    if (me.empty()) return 1;
  } else {
    return usage();
  }

  std::string pending;
  bool running = true;
  while (running) {
    showArrivals(me);
    pollfd input{0, POLLIN, 0};
    if (poll(&input, 1, 20) > 0) {
      char buffer[512];
      ssize_t n = read(0, buffer, sizeof(buffer));
      if (n <= 0) break;
      pending.append(buffer, static_cast<size_t>(n));
      for (size_t end; running && (end = pending.find('\n')) != std::string::npos;) {
        running = handleChatLine(me, pending.substr(0, end));
        pending.erase(0, end + 1);
      }
    }
  }
  endChat();
  return 0;
}
