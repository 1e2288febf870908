// The desktop finds its executable through the kernel's link to it, whoever started the program
// (a shell, a launcher, timeout, xvfb-run, a debugger); argv[0] is the fallback where /proc is
// missing.
#include "engine/ProgramFile.h"

#include <cstdlib>

RuntimeString findProgramFile(const char* argumentZero) {
  if (char* resolved = realpath("/proc/self/exe", nullptr)) {
    RuntimeString file(resolved);
    std::free(resolved);
    return file;
  }
  return programFileFromArgumentZero(argumentZero, std::getenv("PATH"));
}
