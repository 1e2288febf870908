// The HTTP header skipper, fed a response split into reads at points the fuzzer chooses: the body
// it finds must not depend on where the reads split, and must be what follows the first empty line.
//
// Input: the first byte seeds the read sizes; the rest is the response.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/HttpFetch.h"

namespace {

// The body of a whole response, found in one pass without the skipper.
std::string referenceBody(const uint8_t* data, size_t size) {
  int lineFeeds = 0;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      if (++lineFeeds == 2) return std::string(reinterpret_cast<const char*>(data + i + 1), size - i - 1);
    } else if (data[i] != '\r') {
      lineFeeds = 0;
    }
  }
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  uint32_t seed = data[0] | 1u;
  const uint8_t* response = data + 1;
  size_t length = size - 1;

  HttpHeaderSkipper skipper;
  std::string body;
  size_t at = 0;
  while (at < length) {
    seed = seed * 1103515245u + 12345u;
    size_t read = std::min<size_t>(length - at, 1 + (seed >> 16) % 64);
    size_t from = skipper.bodyOffset(response + at, read);
    if (from > read) std::abort();
    if (skipper.inBody()) body.append(reinterpret_cast<const char*>(response + at + from), read - from);
    at += read;
  }
  if (body != referenceBody(response, length)) std::abort();
  return 0;
}
