// Upper memory: the 32 MB region whose blocks have known physical addresses.
//
// Owns the block table and the first-fit allocator over 1 KB blocks (UpperMalloc and friends) and
// the address arithmetic between pointers and physical addresses. Does not own the mapping itself:
// initUpperMemory / closeUpperMemory are realised per platform (device/host maps anonymous memory,
// device/console maps the console's memory device). The frame buffers live at fixed physical
// addresses inside the region; their blocks are reserved so the allocator never hands them out.
#pragma once

#include <cstdint>

#include "runtime/EngineAssert.h"

inline constexpr uint32_t kUpperPhysicalBase = 0x02000000;
inline constexpr uint32_t kUpperSize = 0x02000000;
inline constexpr int32_t kUpperBlockSize = 1024;
inline constexpr int32_t kUpperBlockCount = 32768;
inline constexpr uint32_t kFrontBufferPhysical = 0x03101000;
inline constexpr uint32_t kBackBufferPhysical = 0x03381000;
inline constexpr uint32_t kFrameBufferBytes = 320 * 240 * 2;

// Where physical kUpperPhysicalBase is mapped; null until initUpperMemory has run.
extern uint8_t* upperBase;

// Maps the region (once; does nothing when upperBase is set) and resets the block table.
// Realised per platform; a failure ends the process with a message.
void initUpperMemory();
// Forgets the mapping's descriptor where there is one and clears upperBase; the pages stay mapped.
void closeUpperMemory();

// Clears the block table and marks the reserved runs (frame buffers and the two kept-free runs).
void resetUpperBlockTable();

// First-fit allocation of whole 1 KB blocks; null (after "UpperMalloc out of mem!") when no run of
// free blocks is long enough. Maps the region first if nobody has yet.
void* UpperMalloc(uint32_t size);
// UpperMalloc, then the first size bytes set to 0.
void* UpperCalloc(uint32_t size);
// Frees the allocation whose first block holds p; pointers outside the region are reported on
// standard error and ignored.
void UpperFree(void* p);
// Bytes of the allocation that starts in p's block, 0 inside a later block, -1 outside the region.
int32_t GetUpperSize(const void* p);

// Physical address of a pointer into the region: p - upperBase + 0x02000000. Only pointers into
// the region have one; any other pointer is a fault of the caller (an assertion in checked builds).
// Inline, as this and the next are on the path of every sprite copy.
inline uint32_t toPhysical(const void* p) {
  const uintptr_t off = reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(upperBase);
  ENGINE_ASSERT(upperBase != nullptr && off < kUpperSize, "toPhysical is given a pointer into upper memory");
  return static_cast<uint32_t>(off) + kUpperPhysicalBase;
}
// The pointer for a physical address of the region, or null outside it (or before the mapping).
inline void* fromPhysical(uint32_t physical) {
  const uint32_t off = physical - kUpperPhysicalBase;
  if (upperBase == nullptr || off >= kUpperSize) return nullptr;
  return upperBase + off;
}
