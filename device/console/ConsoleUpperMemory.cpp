// Upper memory on the handheld: the memory device mapped at physical 0x02000000.
//
// The kernel only lets a process map that region with the right caching once the MMU module is
// loaded; the module's device node existing is the sign that it is. Owns the memory device's
// descriptor, which the display also uses to map its register windows.
// Physical addresses above 2 GB (the register windows) need a 64-bit file offset on 32-bit ARM.
#define _FILE_OFFSET_BITS 64

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "device/UpperMemory.h"
#include "device/console/PhysicalMapping.h"

namespace {

int memFd = -1;

bool mmuModuleLoaded() {
  const int fd = ::open("/dev/mmuhack", O_RDWR);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

[[noreturn]] void failUpperMemory(const char* message) {
  std::printf("%s\n", message);
  std::fflush(stdout);
  std::exit(42);
}

}  // namespace

void initUpperMemory() {
  if (upperBase != nullptr) return;
  // A fixed command line: nothing from outside reaches the shell.
  if (!mmuModuleLoaded() && (std::system("/sbin/insmod mmuhack.o"), !mmuModuleLoaded()))
    failUpperMemory("MMU hack failed");
  if (memFd < 0) memFd = ::open("/dev/mem", O_RDWR);
  if (memFd < 0) failUpperMemory("/dev/mem could not be opened");
  void* mapping =
      mmap(nullptr, kUpperSize, PROT_READ | PROT_WRITE, MAP_SHARED, memFd, static_cast<off_t>(kUpperPhysicalBase));
  if (mapping == MAP_FAILED) failUpperMemory("Upper memory could not be mapped (32 MB)");
  upperBase = static_cast<uint8_t*>(mapping);
  std::printf("Got /dev/mem at %p\n", static_cast<void*>(upperBase));
  std::fflush(stdout);
  resetUpperBlockTable();
}

void closeUpperMemory() {
  if (upperBase == nullptr) return;
  if (memFd >= 0) ::close(memFd);
  memFd = -1;
  upperBase = nullptr;
}

void* mapPhysicalWindow(uint32_t physical, uint32_t size) {
  if (memFd < 0) initUpperMemory();
  void* mapping = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, memFd, static_cast<off_t>(physical));
  return mapping == MAP_FAILED ? nullptr : mapping;
}
