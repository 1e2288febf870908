// The net-chat example as a browser page (net-chat.html): the page joins a chat hosted by the
// terminal program (net-chat host NAME [PORT]) on the machine it was served from, or on the host
// its address names: net-chat.html?host=HOST&port=PORT&name=NAME. Lines typed in the page's line go
// to the chat as in the terminal (/who, /to ID TEXT, /quit); what arrives is shown in its log. The
// page also shows the HTTP fetch: /fetch HOST PORT PATH stores PATH in the page's file "fetched".
//
// The loop gives the page back to the browser between passes (emscripten's asynchronous
// unwinding), so the WebSocket's messages and the message service's worker run meanwhile.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "ChatSession.h"
#include "commands/net/HttpCommands.h"
#include "net/NetService.h"
#include "registry/Services.h"

namespace {

// A value of the page's address (?host=...&port=...&name=...), empty when absent.
// clang-format off
EM_JS(void, pageParameter, (const char* key, char* out, int size), {
  var value = new URLSearchParams(location.search).get(UTF8ToString(key)) || "";
  stringToUTF8(value, out, size);
});
// clang-format on

// The oldest line typed in the page and not yet taken; false when none waits.
// clang-format off
EM_JS(int, takeTypedLine, (char* out, int size), {
  var lines = Module.typedLines || [];
  if (lines.length === 0) return 0;
  stringToUTF8(lines.shift(), out, size);
  return 1;
});
// clang-format on

std::string parameter(const char* key) {
  char value[256] = "";
  pageParameter(key, value, sizeof(value));
  return value;
}

// /fetch HOST PORT PATH: the HTTP fetch into the page's file "fetched".
void fetchLine(const std::string& line) {
  std::string rest = line.substr(7);
  size_t space1 = rest.find(' ');
  size_t space2 = space1 == std::string::npos ? std::string::npos : rest.find(' ', space1 + 1);
  if (space2 == std::string::npos) {
    std::printf("* /fetch HOST PORT PATH\n");
    return;
  }
  std::string host = rest.substr(0, space1);
  std::string port = rest.substr(space1 + 1, space2 - space1 - 1);
  std::string path = rest.substr(space2 + 1);
  Number got = cmdHttpGet(host.c_str(), path.c_str(), parseNumber(port.c_str()), "fetched");
  std::printf(got != 0 ? "* fetched %s into the file fetched\n" : "* the fetch of %s failed\n", path.c_str());
}

}  // namespace

// A test seam of the page: for the next milliseconds the page's link to its host loses everything,
// as a phone out of range would.
extern "C" EMSCRIPTEN_KEEPALIVE int chatOutage(int milliseconds) {
  return netService != nullptr && nlDropTraffic(netService->clientSocket, milliseconds) ? 1 : 0;
}

int main() {
  std::string name = parameter("name");
  if (name.empty()) {
    std::printf("* fill in the host, its port and your name above, then Join\n");
    return 0;
  }
  std::string port = parameter("port");
  std::string me = startChat(false, parameter("host"), port.empty() ? "27013" : port, name);
  if (me.empty()) return 0;
  for (bool running = true; running;) {
    showArrivals(me);
    char line[512];
    while (running && takeTypedLine(line, sizeof(line))) {
      if (std::string(line).rfind("/fetch ", 0) == 0) {
        fetchLine(line);
      } else {
        running = handleChatLine(me, line);
      }
    }
    emscripten_sleep(20);
  }
  endChat();
  return 0;
}
