// The HTTP fetch over a blocking stream socket of the layer (the desktop and the handheld; a page
// uses the browser's fetch instead, web/HttpGet.cpp).
#include <string>

#include "net/HttpBodyFile.h"
#include "net/HttpFetch.h"
#include "net/nl/Nl.h"

bool httpGet(std::string_view host, std::string_view path, int port, const char* fileName, const HttpLimits& limits) {
  if (!httpArgumentsUsable(host, path, port)) return false;
  if (!nlInit()) return false;
  nlSelectNetwork(NL_IP);
  nlEnable(NL_SOCKET_STATS);
  NLaddress server;
  std::string hostName(host);
  if (!nlGetAddrFromName(hostName.c_str(), &server) || !nlSetAddrPort(&server, static_cast<uint16_t>(port))) {
    return false;
  }
  // Blocking applies to the sockets opened while it is enabled: only this one, so that the message
  // service's sockets opened later stay non-blocking.
  nlEnable(NL_BLOCKING_IO);
  NLsocket socket = nlOpen(0, NL_RELIABLE);
  nlDisable(NL_BLOCKING_IO);
  if (socket == NL_INVALID) return false;
  struct SocketCloser {
    NLsocket socket;
    ~SocketCloser() { nlClose(socket); }
  } socketCloser{socket};
  nlSetReadTimeout(socket, limits.idleMillis);
  nlSetConnectTimeout(socket, limits.connectMillis);
  if (!nlConnect(socket, &server)) return false;

  HttpBodyFile body(fileName);
  std::string request = requestText(host, path);
  if (nlWrite(socket, request.data(), static_cast<NLint>(request.size())) == NL_INVALID) return false;

  HttpHeaderSkipper headers;
  uint8_t buffer[kHttpReadBufferSize];
  for (;;) {
    NLint n = nlRead(socket, buffer, kHttpReadBufferSize);
    if (n < 0) break;
    size_t from = headers.bodyOffset(buffer, static_cast<size_t>(n));
    if (headers.inBody() && from < static_cast<size_t>(n) &&
        !body.write(buffer + from, static_cast<size_t>(n) - from)) {
      return false;  // the rest could not be kept either
    }
  }
  return nlGetError() == NL_MESSAGE_END && body.commit();
}
