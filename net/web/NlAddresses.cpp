// Addresses in the browser build. A page has no resolver and no interfaces of its own: a dotted quad
// is taken as it is, and any other name (the host to open a WebSocket to) gets an address from a
// small table, in 240.0.0.0/8, which no real host uses; opening the WebSocket uses the name again.
// The table holds at most kNameTableSize names; a name past that does not resolve.
#include <arpa/inet.h>
#include <emscripten.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "net/web/NlWeb.h"

namespace {

constexpr uint32_t kNameBlock = 0xF0000000u;
constexpr size_t kNameTableSize = 64;
constexpr size_t kNameMax = 253;

std::vector<std::string>& names() {
  static std::vector<std::string> table;
  return table;
}

// The page's location.hostname, written into out (empty outside a page).
// clang-format off
EM_JS(void, pageHostName, (char* out, int size), {
  var name = (typeof location !== "undefined" && location.hostname) ? location.hostname : "";
  stringToUTF8(name, out, size);
});
// clang-format on

}  // namespace

namespace nlweb {

std::string hostNameOf(uint32_t host) {
  if ((host & 0xFF000000u) == kNameBlock && (host & 0x00FFFFFFu) < names().size()) return names()[host & 0x00FFFFFFu];
  char text[16];
  std::snprintf(text, sizeof(text), "%u.%u.%u.%u", host >> 24, (host >> 16) & 255, (host >> 8) & 255, host & 255);
  return text;
}

bool pageHost(NLaddress* address) {
  char name[kNameMax + 1] = "";
  pageHostName(name, sizeof(name));
  return name[0] != '\0' && nlGetAddrFromName(name, address);
}

}  // namespace nlweb

NLint nlGetAllLocalAddr(NLaddress*, NLint, uint16_t) { return 0; }

bool nlSetAddrPort(NLaddress* address, uint16_t port) {
  if (address == nullptr) return false;
  address->port = port;
  return true;
}

bool nlGetAddrFromName(const char* name, NLaddress* address) {
  if (name == nullptr || address == nullptr || name[0] == '\0' || std::strlen(name) > kNameMax) return false;
  in_addr quad{};
  if (inet_pton(AF_INET, name, &quad) == 1) {
    address->host = ntohl(quad.s_addr);
  } else {
    std::vector<std::string>& table = names();
    size_t index = 0;
    while (index < table.size() && table[index] != name) ++index;
    if (index == table.size()) {
      if (table.size() >= kNameTableSize) return false;
      table.emplace_back(name);
    }
    address->host = kNameBlock | static_cast<uint32_t>(index);
  }
  address->valid = true;
  return true;
}

char* nlAddrToString(const NLaddress* address, char* out) {
  if (out == nullptr) return out;
  out[0] = '\0';
  if (address == nullptr) return out;
  std::snprintf(out, kNlAddressTextSize, "%s:%u", nlweb::hostNameOf(address->host).c_str(),
                static_cast<unsigned>(address->port));
  return out;
}
