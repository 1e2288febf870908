// Addresses of the layer: name resolution, the machine's own addresses and the text form.
//
// Names are resolved by the system resolver (IPv4 only); a dotted quad needs no lookup, and neither
// does "localhost" or a name under it, which is always this machine's loopback address: a minimal
// system (a fresh container or root file system, a small device) may have no hosts file, and its
// name server need not know the name. Nothing here touches the socket table.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>

#include <cstdio>
#include <cstring>
#include <string_view>

#include "net/nl/Nl.h"

namespace {

// "localhost", or a name ending in ".localhost", in any letter case, with or without the final dot.
bool isLocalhostName(std::string_view name) {
  if (!name.empty() && name.back() == '.') name.remove_suffix(1);
  constexpr std::string_view kLocalhost = "localhost";
  if (name.size() < kLocalhost.size()) return false;
  const std::string_view tail = name.substr(name.size() - kLocalhost.size());
  for (size_t i = 0; i < tail.size(); ++i) {
    const char c = tail[i] >= 'A' && tail[i] <= 'Z' ? static_cast<char>(tail[i] + 32) : tail[i];
    if (c != kLocalhost[i]) return false;
  }
  return name.size() == kLocalhost.size() || name[name.size() - kLocalhost.size() - 1] == '.';
}

}  // namespace

NLint nlGetAllLocalAddr(NLaddress* addresses, NLint maxCount, uint16_t port) {
  if (addresses == nullptr || maxCount <= 0) return 0;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return 0;
  NLint count = 0;
  for (ifaddrs* entry = list; entry != nullptr && count < maxCount; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    if ((entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0) continue;
    const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    addresses[count].host = ntohl(in->sin_addr.s_addr);
    addresses[count].port = port;
    addresses[count].valid = true;
    ++count;
  }
  freeifaddrs(list);
  return count;
}

bool nlSetAddrPort(NLaddress* address, uint16_t port) {
  if (address == nullptr) return false;
  address->port = port;
  return true;
}

bool nlGetAddrFromName(const char* name, NLaddress* address) {
  if (name == nullptr || address == nullptr || name[0] == '\0') return false;
  address->valid = false;
  in_addr dotted{};
  if (inet_pton(AF_INET, name, &dotted) == 1) {
    address->host = ntohl(dotted.s_addr);
    address->valid = true;
    return true;
  }
  if (isLocalhostName(name)) {
    address->host = INADDR_LOOPBACK;
    address->valid = true;
    return true;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &found) != 0 || found == nullptr) return false;
  address->host = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
  address->valid = true;
  freeaddrinfo(found);
  return true;
}

char* nlAddrToString(const NLaddress* address, char* out) {
  if (out == nullptr) return out;
  if (address == nullptr || !address->valid) {
    std::snprintf(out, kNlAddressTextSize, "0.0.0.0:0");
    return out;
  }
  uint32_t h = address->host;
  std::snprintf(out, kNlAddressTextSize, "%u.%u.%u.%u:%u", (h >> 24) & 255u, (h >> 16) & 255u, (h >> 8) & 255u,
                h & 255u, static_cast<unsigned>(address->port));
  return out;
}
