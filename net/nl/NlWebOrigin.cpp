// The origin rule of the WebSocket side (NlWebSocketGate.h): which pages may connect. Pure text
// work on two request headers, both from the peer and trusted for nothing: anything that does not
// parse is refused.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "net/nl/NlWebSocketGate.h"

namespace nlsockets {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The host of "host", "host:port", "[v6]" or "[v6]:port"; empty when it does not parse.
std::string hostPart(std::string_view authority) {
  if (authority.empty()) return {};
  if (authority.front() == '[') {
    size_t close = authority.find(']');
    if (close == std::string_view::npos) return {};
    return lower(authority.substr(0, close + 1));
  }
  size_t colon = authority.find(':');
  return lower(authority.substr(0, colon));
}

}  // namespace

bool webOriginAllowed(const std::string& origin, const std::string& hostHeader, const std::string& allowedOrigins) {
  std::string wanted = lower(origin);
  while (!wanted.empty() && wanted.back() == '/') wanted.pop_back();
  // The allow-list: whole origins, as a page's Origin header names them.
  size_t start = 0;
  while (start < allowedOrigins.size()) {
    size_t end = allowedOrigins.find_first_of(" ,", start);
    if (end == std::string::npos) end = allowedOrigins.size();
    std::string entry = lower(std::string_view(allowedOrigins).substr(start, end - start));
    while (!entry.empty() && entry.back() == '/') entry.pop_back();
    if (!entry.empty() && (entry == "*" || entry == wanted)) return true;
    start = end + 1;
  }
  // The same-host rule: the page came from the machine it now connects to.
  size_t scheme = wanted.find("://");
  if (scheme == std::string::npos) return false;
  std::string_view rest = std::string_view(wanted).substr(scheme + 3);
  rest = rest.substr(0, rest.find('/'));
  std::string originHost = hostPart(rest);
  std::string requestHost = hostPart(hostHeader);
  return !originHost.empty() && originHost == requestHost;
}

}  // namespace nlsockets
