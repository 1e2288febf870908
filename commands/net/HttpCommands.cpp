// The HTTP fetch command.
#include "commands/net/HttpCommands.h"

#include "net/HttpFetch.h"

Number cmdHttpGet(const RuntimeString& host, const RuntimeString& path, Number port, const RuntimeString& fileName) {
  // The port is converted with toInt32, and httpGet's result becomes 1 or 0 through toTruth.
  return toTruth(httpGet(host.cStr(), path.cStr(), toInt32(port), fileName.cStr()));
}
