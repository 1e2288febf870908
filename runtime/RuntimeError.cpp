// The value layer's end of the runtime error path: the handler slot and the default handler.
#include "runtime/RuntimeError.h"

#include <cstdio>
#include <cstdlib>

namespace {

RuntimeErrorHandler installedHandler = nullptr;

}  // namespace

// errorCode, errorLine and currentLine are stored with the other runtime globals.

void recordRuntimeError(int code) {
  errorCode = code;
  errorLine = currentLine;
}

void setRuntimeErrorHandler(RuntimeErrorHandler handler) { installedHandler = handler; }

const char* describeRuntimeError(int code) {
  switch (code) {
    case kNormalEnd:
      return "normal end";
    case kChannelIoError:
      return "file channel input/output error";
    case kAllocationError:
      return "out of memory or bad channel number";
    case kNotDimensioned:
      return "array used before it was dimensioned";
    case kIndexOutOfRange:
      return "array index out of range";
    default:
      return "unknown error";
  }
}

int runtimeErrorExitStatus(int code) {
  if (code == kNormalEnd) return 0;
  return code > 0 && code <= 255 ? code : 1;
}

void raiseRuntimeError(int code) {
  recordRuntimeError(code);
  if (installedHandler != nullptr) installedHandler(code);
  // No end sequence is installed (a tool or a test using the value layer alone): say what
  // happened and end the way the end sequence would, with the same status.
  if (code != kNormalEnd) std::fprintf(stderr, "runtime error %d: %s\n", code, describeRuntimeError(code));
  std::fflush(nullptr);
  std::_Exit(runtimeErrorExitStatus(code));
}
