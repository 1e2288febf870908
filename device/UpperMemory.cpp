// The upper-memory block table and its first-fit allocator. See UpperMemory.h.
#include "device/UpperMemory.h"

#include <cstdio>
#include <cstring>

uint8_t* upperBase = nullptr;

namespace {

// One entry per 1 KB block: the first block of an allocation holds its length in blocks, every
// other entry is 0.
int32_t blockTable[kUpperBlockCount];

struct ReservedRun {
  int32_t firstBlock;
  int32_t length;
};

// Runs that belong to the console's frame buffers or must stay untouched.
constexpr ReservedRun kReservedRuns[] = {
    {16384, 512},  // 0x03000000, kept free
    {17412, 150},  // 0x03101000, FrontBuffer
    {19972, 150},  // 0x03381000, BackBuffer
    {22528, 32},   // 0x03600000, kept free
};

}  // namespace

void resetUpperBlockTable() {
  std::memset(blockTable, 0, sizeof blockTable);
  for (const ReservedRun& run : kReservedRuns) blockTable[run.firstBlock] = run.length;
}

void* UpperMalloc(uint32_t size) {
  if (upperBase == nullptr) initUpperMemory();
  // Unsigned on purpose: a size of 0 asks for 4194304 blocks and fails.
  const uint32_t need = ((size - 1) >> 10) + 1;
  int32_t b = 0;
  for (;;) {
    while (b < kUpperBlockCount && blockTable[b] != 0) {
      // A head's length is what UpperMalloc stored: positive, and ending inside the table. Anything
      // else means the table was overwritten, and walking it would hand out live blocks.
      ENGINE_ASSERT(blockTable[b] > 0 && blockTable[b] <= kUpperBlockCount - b,
                    "every allocation head in the upper-memory table holds a length inside the table");
      b += blockTable[b];
    }
    if (b >= kUpperBlockCount || need > static_cast<uint32_t>(kUpperBlockCount - b)) {
      std::printf("UpperMalloc out of mem!");
      std::fflush(stdout);
      return nullptr;
    }
    uint32_t i = 0;
    while (i < need && blockTable[b + i] == 0) ++i;
    if (i == need) break;
    b += static_cast<int32_t>(i);  // the head of the allocation that is in the way
  }
  ENGINE_ASSERT(b >= 0 && static_cast<uint32_t>(b) + need <= static_cast<uint32_t>(kUpperBlockCount),
                "the run handed out lies inside the upper-memory window");
  blockTable[b] = static_cast<int32_t>(need);
  return upperBase + static_cast<size_t>(b) * kUpperBlockSize;
}

void* UpperCalloc(uint32_t size) {
  void* p = UpperMalloc(size);
  if (p != nullptr) std::memset(p, 0, size);
  return p;
}

void UpperFree(void* p) {
  const uintptr_t off = reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(upperBase);
  if (upperBase == nullptr || off >= kUpperSize) {
    std::fprintf(stderr, "UpperFree of not UpperMalloced mem: %p\n", p);
    return;
  }
  if (off % kUpperBlockSize != 0) std::fprintf(stderr, "delete error: %p\n", p);
  blockTable[off / kUpperBlockSize] = 0;
}

int32_t GetUpperSize(const void* p) {
  const uintptr_t off = reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(upperBase);
  if (upperBase == nullptr || off >= kUpperSize) {
    std::fprintf(stderr, "GetUpperSize of not UpperMalloced mem: %p\n", p);
    return -1;
  }
  return blockTable[off / kUpperBlockSize] * kUpperBlockSize;
}
