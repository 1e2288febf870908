// The HTTP fetch over a stream socket of the layer, and the header skipper.
#include "net/HttpFetch.h"

#include <string>

#include "net/HttpBodyFile.h"
#include "net/nl/Nl.h"

namespace {

bool hasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

size_t HttpHeaderSkipper::bodyOffset(const uint8_t* data, size_t size) {
  if (done) return 0;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      if (++lineFeeds == 2) {
        done = true;
        return i + 1;
      }
    } else if (data[i] != '\r') {
      lineFeeds = 0;
    }
  }
  return size;
}

std::string requestText(std::string_view host, std::string_view path) {
  std::string request = "GET ";
  request += path;
  request += " HTTP/1.0\r\nHost:";
  request += host;
  request += "\r\nAccept: */*\r\nUser-Agent: Vantiro game\r\n\r\n";
  return request;
}

bool httpGet(std::string_view host, std::string_view path, int port, const char* fileName, const HttpLimits& limits) {
  if (hasLineBreak(host) || hasLineBreak(path) || port < 1 || port > 65535) return false;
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
