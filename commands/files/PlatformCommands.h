// The platform information command.
#pragma once

#include "runtime/RuntimeString.h"

// Answers a question about the machine by keyword ("", "DEVICE", "TIME", "ID"; any case);
// "NO_DATA" for anything else.
RuntimeString cmdPlatformInfo(const RuntimeString& keyword);
