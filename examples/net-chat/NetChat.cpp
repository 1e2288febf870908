// A text chat over the message service, in a terminal: one program hosts, others join, all on this
// machine or a network. Lines typed go to everyone; commands start with "/".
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
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "commands/net/NetCommands.h"
#include "net/NetService.h"
#include "registry/Services.h"

namespace {

std::map<std::string, std::string> knownNames;

std::string nameOf(const std::string& id) {
  auto known = knownNames.find(id);
  if (known != knownNames.end()) return known->second;
  std::string name = cmdNetPlayerName(id.c_str()).cStr();
  if (name != "NO_DATA") knownNames[id] = name;
  return name;
}

void listPlayers() {
  int count = static_cast<int>(cmdNetPlayerCount());
  std::printf("* %d player(s):", count);
  for (int i = 0; i < count; ++i) {
    std::string id = formatNumber(cmdNetPlayerId(i)).cStr();
    std::printf(" %s (%s)", nameOf(id).c_str(), id.c_str());
  }
  std::printf("\n");
}

// Says why a text was not sent: the host refused it, or the session is over (the host is gone or
// was out of reach too long; this program's own player then no longer counts).
void notSent() {
  if (cmdNetPlayerCount() == 0) {
    std::printf("* not sent: the connection to the host is lost; start again to rejoin\n");
  } else {
    std::printf("* not sent\n");
  }
}

// Handles one typed line; false when the user leaves.
bool handleLine(const std::string& me, const std::string& line) {
  if (line == "/quit") return false;
  if (line == "/who") {
    listPlayers();
  } else if (line.rfind("/to ", 0) == 0) {
    size_t space = line.find(' ', 4);
    std::string to = line.substr(4, space == std::string::npos ? std::string::npos : space - 4);
    std::string text = space == std::string::npos ? "" : line.substr(space + 1);
    if (cmdNetSendMessage(me.c_str(), to.c_str(), text.c_str()) == 0) notSent();
  } else if (!line.empty()) {
    if (cmdNetSendMessage(me.c_str(), "0", line.c_str()) == 0) notSent();
  }
  return true;
}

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
  netService = new NetService;  // what start-up does for a program
  std::string name;
  if (mode == "host" && argc <= 4) {
    name = argv[2];
    const char* port = argc == 4 ? argv[3] : "27013";
    if (cmdNetHost(port) == 0) {
      std::fprintf(stderr, "cannot serve on port %s\n", port);
      return 1;
    }
    // Asked of the system rather than of the service: the service's own probe of the default port
    // fails while this program serves on it.
    for (const std::string& address : reachableAddresses()) {
      std::printf("* serving; others join with: net-chat join %s NAME %s\n", address.c_str(), port);
    }
  } else if (mode == "join" && argc >= 4 && argc <= 5) {
    name = argv[3];
    const char* port = argc == 5 ? argv[4] : "27013";
    if (cmdNetJoin(argv[2], port) == 0) {
      std::fprintf(stderr, "no chat answers at %s port %s\n", argv[2], port);
      return 1;
    }
  } else {
    return usage();
  }
  std::string me = cmdNetCreatePlayer(name.c_str()).cStr();
  if (me == "-1") {
    std::fprintf(stderr, "the server gave no player id\n");
    return 1;
  }
  knownNames[me] = name;
  std::printf("* you are %s (%s); /who, /to ID TEXT, /quit\n", name.c_str(), me.c_str());
  std::fflush(stdout);

  std::string pending;
  bool running = true;
  while (running) {
    for (std::string text = cmdNetGetMessage(me.c_str()).cStr(); !text.empty();
         text = cmdNetGetMessage(me.c_str()).cStr()) {
      std::string from = cmdNetLastSender().cStr();
      std::printf("[%s] %s\n", nameOf(from).c_str(), text.c_str());
    }
    std::fflush(stdout);
    pollfd input{0, POLLIN, 0};
    if (poll(&input, 1, 20) > 0) {
      char buffer[512];
      ssize_t n = read(0, buffer, sizeof(buffer));
      if (n <= 0) break;
      pending.append(buffer, static_cast<size_t>(n));
      for (size_t end; running && (end = pending.find('\n')) != std::string::npos;) {
        running = handleLine(me, pending.substr(0, end));
        pending.erase(0, end + 1);
      }
    }
  }
  // The end sequence: every local player leaves, the worker stops.
  netService->shutdown();
  delete netService;
  netService = nullptr;
  std::printf("* bye\n");
  return 0;
}
