// The HTTP fetch in a browser page, through the browser's fetch (emscripten's fetch library): the
// whole answer in memory, then written to the page's files through HttpBodyFile as on the desktop.
// Any answer of the server counts, its status aside, as the desktop's fetch takes any answer; no
// answer (the browser refused the request, or the server could not be reached or went silent past
// the limits) is failure. The caller waits, giving the page back to the browser meanwhile.
#include <emscripten.h>
#include <emscripten/fetch.h>

#include <string>

#include "net/HttpBodyFile.h"
#include "net/HttpFetch.h"

namespace {

struct FetchOutcome {
  bool done = false;
};

void finished(emscripten_fetch_t* fetch) { static_cast<FetchOutcome*>(fetch->userData)->done = true; }

}  // namespace

bool httpGet(std::string_view host, std::string_view path, int port, const char* fileName, const HttpLimits& limits) {
  if (!httpArgumentsUsable(host, path, port) || host.empty()) return false;
  std::string url = port == 443 ? "https://" : "http://";
  url += host;
  url += ":" + std::to_string(port);
  if (path.empty() || path.front() != '/') url += '/';
  url += path;

  FetchOutcome outcome;
  emscripten_fetch_attr_t attributes;
  emscripten_fetch_attr_init(&attributes);
  std::string("GET").copy(attributes.requestMethod, sizeof(attributes.requestMethod) - 1);
  attributes.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attributes.timeoutMSecs =
      static_cast<unsigned long>(limits.connectMillis) + static_cast<unsigned long>(limits.idleMillis);
  attributes.userData = &outcome;
  attributes.onsuccess = finished;
  attributes.onerror = finished;
  emscripten_fetch_t* fetch = emscripten_fetch(&attributes, url.c_str());
  if (fetch == nullptr) return false;
  while (!outcome.done) emscripten_sleep(5);
  // Status 0: the browser got no answer it may show the page.
  bool answered = fetch->status != 0;
  bool kept = false;
  if (answered) {
    HttpBodyFile body(fileName);
    kept = (fetch->numBytes == 0 ||
            body.write(reinterpret_cast<const uint8_t*>(fetch->data), static_cast<size_t>(fetch->numBytes))) &&
           body.commit();
  }
  emscripten_fetch_close(fetch);
  return answered && kept;
}
