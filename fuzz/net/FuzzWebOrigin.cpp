// The WebSocket side's origin rule, fed a page's Origin header, its Host header and a host's
// allow-list, all three from the input: it must answer without fault, let in anything when the list
// is "*", and let in no origin that names no scheme unless the list names it.
//
// Input: the three texts, separated by zero bytes (missing ones are empty).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/nl/NlWebSocketGate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string parts[3];
  size_t part = 0;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      if (++part == 3) break;
    } else {
      parts[part].push_back(static_cast<char>(data[i]));
    }
  }
  const std::string& origin = parts[0];
  const std::string& host = parts[1];
  const std::string& allowed = parts[2];

  const bool allowedByRule = nlsockets::webOriginAllowed(origin, host, allowed);
  if (!nlsockets::webOriginAllowed(origin, host, "*")) std::abort();
  if (origin.find("://") == std::string::npos && nlsockets::webOriginAllowed(origin, host, "")) std::abort();
  // Adding entries to the list never shuts out a page the rule let in.
  if (allowedByRule && !nlsockets::webOriginAllowed(origin, host, allowed + " http://other.example")) std::abort();
  return 0;
}
