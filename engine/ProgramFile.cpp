// Resolving argv[0] to the program's executable file.
#include "engine/ProgramFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The absolute, link-free path of candidate when it is an executable regular file; empty otherwise.
RuntimeString executableFile(const std::string& candidate) {
  // With a null buffer realpath allocates its result, which is freed below once copied; a missing
  // file or a dangling link gives null and an empty result.
  char* resolved = realpath(candidate.c_str(), nullptr);
  if (resolved == nullptr) return RuntimeString();
  struct stat status {};
  // stat follows the resolved path: directories and other non-regular files are refused, as are
  // files the process may not execute.
  const bool usable = stat(resolved, &status) == 0 && S_ISREG(status.st_mode) && access(resolved, X_OK) == 0;
  RuntimeString file(usable ? resolved : "");
  std::free(resolved);
  return file;
}

}  // namespace

RuntimeString programFileFromArgumentZero(const char* argumentZero, const char* searchPath) {
  if (argumentZero == nullptr || argumentZero[0] == '\0') return RuntimeString();
  // Any slash makes a path relative to the current directory rather than a name to search for, so
  // "./game" and "bin/game" never consult searchPath.
  if (std::strchr(argumentZero, '/') != nullptr) return executableFile(argumentZero);
  if (searchPath == nullptr) return RuntimeString();
  const char* folder = searchPath;
  for (;;) {
    const char* end = std::strchr(folder, ':');
    const size_t length = end != nullptr ? static_cast<size_t>(end - folder) : std::strlen(folder);
    // An empty entry, as in "/usr/bin::/bin" or a leading or trailing ':', stands for the current
    // directory.
    const std::string directory = length == 0 ? std::string(".") : std::string(folder, length);
    RuntimeString file = executableFile(directory + "/" + argumentZero);
    if (!file.empty()) return file;
    // The first folder holding an executable file wins; past the last folder nothing was found.
    if (end == nullptr) return RuntimeString();
    folder = end + 1;
  }
}
