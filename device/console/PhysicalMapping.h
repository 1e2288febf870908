// Windows of physical memory on the handheld, mapped through the memory device that the upper-memory
// set-up opened. Console only.
#pragma once

#include <cstdint>

// Maps size bytes at a physical address (read/write, shared); null when it cannot be mapped. Opens
// the upper memory first when nobody has yet. The mapping stays for the life of the process.
void* mapPhysicalWindow(uint32_t physical, uint32_t size);
