// The HTTP fetch's request text and header skipper, which every platform's fetch shares.
#include "net/HttpFetch.h"

#include <string>

size_t HttpHeaderSkipper::bodyOffset(const uint8_t* data, size_t size) {
  // Once past the headers, 0 means the whole chunk is body.
  if (done) return 0;
  // The count carries across calls, so headers split between reads are still found. For example,
  // "\r\n" then "\r\n" counts 1 in the first call and 2 at index 1 of the second, returning 2.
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

bool httpArgumentsUsable(std::string_view host, std::string_view path, int port) {
  return host.find_first_of("\r\n") == std::string_view::npos && path.find_first_of("\r\n") == std::string_view::npos &&
         port >= 1 && port <= 65535;
}
