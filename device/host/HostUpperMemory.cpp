// Upper memory on the desktop: one anonymous 32 MB mapping stands in for the console's region, so
// physical addresses (and the frame buffers' fixed places) are the same as on the console.
#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>

#include "device/UpperMemory.h"

void initUpperMemory() {
  if (upperBase != nullptr) return;
  void* mapping = mmap(nullptr, kUpperSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (mapping == MAP_FAILED) {
    std::printf("Upper memory could not be mapped (32 MB)\n");
    std::fflush(stdout);
    std::exit(42);
  }
  upperBase = static_cast<uint8_t*>(mapping);
  resetUpperBlockTable();
}

// The anonymous mapping has no descriptor; it stays for the life of the process, so a later
// initUpperMemory finds it again instead of mapping a second region.
void closeUpperMemory() {}
