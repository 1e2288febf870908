// The failure path of ENGINE_ASSERT. See EngineAssert.h.
#include "runtime/EngineAssert.h"

#include <cstdio>
#include <cstdlib>

void engineAssertionFailed(const char* file, int line, const char* condition, const char* why) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s:%d: assertion failed: %s: %s\n", file, line, condition, why);
  std::fflush(stderr);
  std::abort();
}
