// The HTTP fetch command: argument conversion over httpGet.
#pragma once

#include "runtime/Number.h"
#include "runtime/RuntimeString.h"

// Downloads path from host at port into fileName with one HTTP/1.0 GET; 1 when the server closed
// the connection after the transfer, 0 on any failure. Blocks until then.
Number cmdHttpGet(const RuntimeString& host, const RuntimeString& path, Number port, const RuntimeString& fileName);
