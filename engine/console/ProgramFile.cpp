// On the handheld the console's menu program starts games through its shell, which leaves the
// path it started in the environment variable "_"; the program file is that path, resolved.
#include "engine/ProgramFile.h"

#include <cstdlib>

RuntimeString findProgramFile(const char* argumentZero) {
  (void)argumentZero;
  const char* startedAs = std::getenv("_");
  if (startedAs == nullptr) return RuntimeString();
  char* resolved = realpath(startedAs, nullptr);
  if (resolved == nullptr) return RuntimeString();
  RuntimeString file(resolved);
  std::free(resolved);
  return file;
}
