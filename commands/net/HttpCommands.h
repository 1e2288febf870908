// The HTTP fetch command: argument conversion over httpGet.
#pragma once

#include "runtime/Number.h"
#include "runtime/RuntimeString.h"

// Downloads path from host at port into fileName with one HTTP/1.0 GET; 1 when the server closed
// the connection after the transfer and the body replaced the file, 0 on any failure (the file then
// stays as it was). Blocks until then, or until the server leaves the connection or the transfer
// unanswered for longer than the fetch's time limits.
Number cmdHttpGet(const RuntimeString& host, const RuntimeString& path, Number port, const RuntimeString& fileName);
