// The HTTP fetch: one HTTP/1.0 GET over a blocking TCP socket of the socket layer, the body written
// to a file. The response is taken as it comes: headers are skipped up to the first empty line and
// everything after it is written unchanged (no status check, no chunked decoding, no redirects).
//
// Response limits and failures: none on size (the body streams to the file); a server that does not
// take the connection within HttpLimits::connectMillis, or sends nothing for HttpLimits::idleMillis,
// ends the transfer as failed, so an unresponsive server cannot hold the program for long. Only a
// connection that the server closed counts as success, and only then does the body replace the
// target file (see HttpBodyFile): a failed fetch, or a body that could not be written whole, leaves
// the target as it was and answers failure. A response without an empty line gives an empty file. A
// host or path containing CR or LF is refused before anything is sent, as it would let the caller's
// text add lines to the request.
//
// In a browser page the fetch is the browser's (web/HttpGet.cpp): http://host:port/path, or https
// on port 443, answered the same way for a page's own origin (the body stored in the page's files,
// a status that is not success stored like any other body); what the browser forbids (another
// origin that does not allow the page by CORS, plain http from an https page) or cannot reach
// answers failure and leaves the target as it was. The page waits for the answer, as the desktop
// does, while the browser goes on serving its events.
//
// Not owned here: the message service, whose use of the socket layer this leaves running.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr int kHttpIdleMillis = 30000;
inline constexpr int kHttpConnectMillis = 30000;
inline constexpr int kHttpReadBufferSize = 4095;

// Finds the end of the response headers across reads: a line feed counts one, a carriage return
// leaves the count, any other byte resets it; at two the headers are over.
class HttpHeaderSkipper {
 public:
  // The offset in data where the body starts: size while still inside the headers, 0 once past them.
  size_t bodyOffset(const uint8_t* data, size_t size);
  bool inBody() const { return done; }

 private:
  int lineFeeds = 0;
  bool done = false;
};

// Builds the request text for host and path.
std::string requestText(std::string_view host, std::string_view path);
// Whether host, path and port can make a request: no CR or LF in the texts, a port from 1 to 65535.
bool httpArgumentsUsable(std::string_view host, std::string_view path, int port);

// How long the fetch waits for the server: to take the connection, and for each next byte.
struct HttpLimits {
  int connectMillis = kHttpConnectMillis;
  int idleMillis = kHttpIdleMillis;
};

// Fetches path from host:port into fileName; true when the server closed the connection after
// the transfer and the body is in place. A file that cannot be opened at all does not stop the
// transfer; the body is discarded.
bool httpGet(std::string_view host, std::string_view path, int port, const char* fileName,
             const HttpLimits& limits = {});
