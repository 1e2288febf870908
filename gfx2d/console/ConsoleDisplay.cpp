// The display-device operations on the handheld: the frame buffers and register windows mapped
// from the memory device, the Blitter doing the work, and the exit handler that hands the hardware
// back to the menu program's settings.
//
// Owns the mappings and the one BlitterDisplay of the process. The register programming itself is
// BlitterDisplay's, which the tests run against models of the hardware.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "device/UpperMemory.h"
#include "device/console/ControlRegisters.h"
#include "device/console/PhysicalMapping.h"
#include "gfx2d/DisplayDevice.h"
#include "gfx2d/RasterizerLink.h"
#include "gfx2d/Screen.h"
#include "gfx2d/console/BlitterDisplay.h"

namespace {

MappedRegisterWindow blitterRegisters;
MappedRegisterWindow deviceRegisters;
BlitterDisplay blitter(blitterRegisters, deviceRegisters);
uint16_t* mappedBackBuffer = nullptr;  // mapped once per process, kept for later restarts
bool hardwareTaken = false;

void printLine(const char* text) {
  std::printf("%s\n", text);
  std::fflush(stdout);
}

// Runs only when the process exits normally, i.e. when the menu program could not be started.
void cleanUpDisplay() {
  if (screen.deviceFd != 0) {
    ::close(screen.deviceFd);
    screen.deviceFd = 0;
  }
  if (screen.backPixels != nullptr) {
    closeUpperMemory();
    screen.backPixels = nullptr;
  }
  printLine("Cleaning up...");
  if (hardwareTaken) blitter.handBack();
  closeUpperMemory();
}

// The 2D layer draws into the BackBuffer in software right after an operation returns; letting the
// Blitter still run then would mix its pixels with the software's (or show a half-drawn frame).
void finishBlit() { blitter.waitIdle(); }

void* mapOrEnd(uint32_t physical, uint32_t size, const char* what) {
  void* mapping = mapPhysicalWindow(physical, size);
  if (mapping == nullptr) {
    std::printf("%s could not be mapped\n", what);
    std::fflush(stdout);
  }
  return mapping;
}

}  // namespace

bool startDisplay(int32_t width, int32_t height) {
  // The Blitter paths address fixed 320 x 240 frames.
  if (!setScreenGeometry(width, height)) return false;
  initUpperMemory();
  if (screen.deviceFd != 0) {
    ::close(screen.deviceFd);
    screen.deviceFd = 0;
  }
  // A restart keeps the upper-memory mapping: closing it here would drop the block table's
  // allocations (every loaded sprite) on the next UpperMalloc.
  screen.backPixels = nullptr;
  screen.frontPixels = nullptr;

  static bool exitHandlerRegistered = false;
  if (!exitHandlerRegistered) exitHandlerRegistered = std::atexit(cleanUpDisplay) == 0;

  void* controlWindow = mapOrEnd(kControlRegistersPhysical, kControlRegistersSize, "The control registers");
  void* blitterWindow = mapOrEnd(kBlitterPhysical, kBlitterWindowSize, "The Blitter");
  if (controlWindow == nullptr || blitterWindow == nullptr) return false;
  deviceRegisters = MappedRegisterWindow(controlWindow);
  blitterRegisters = MappedRegisterWindow(blitterWindow);
  std::printf("Got blitter at: %p\n", blitterWindow);
  std::fflush(stdout);

  if (!hardwareTaken) {
    // Saved once: a second start must not save the values this program set as the ones to restore.
    blitter.takeOver();
    hardwareTaken = true;
  } else {
    deviceRegisters.write16(kControlClock, kClockRunning);
  }

  screen.frontPixels = static_cast<uint16_t*>(mapOrEnd(kFrontBufferPhysical, kFrameBufferBytes, "The FrontBuffer"));
  if (mappedBackBuffer == nullptr)
    mappedBackBuffer = static_cast<uint16_t*>(mapOrEnd(kBackBufferPhysical, kFrameBufferBytes, "The BackBuffer"));
  if (screen.frontPixels == nullptr || mappedBackBuffer == nullptr) return false;
  screen.backPixels = mappedBackBuffer;

  showBackBuffer();
  printLine("dummy blit");
  blitter.waitIdle();
  printLine("clear bb");
  clearBackBuffer();
  std::printf("BackBuffer is %p (virtual)\n", static_cast<void*>(screen.backPixels));
  std::fflush(stdout);
  if (rasterizerLink.attachFrameBuffer != nullptr) rasterizerLink.attachFrameBuffer(width, height, screen.backPixels);
  return true;
}

void showBackBuffer() {
  if (screen.backPixels != nullptr) {
    syncBackBufferFor2D();
    blitter.showBackBuffer();
    finishBlit();
  }
  setBlendValue(0);
}

void clearBackBuffer() {
  if (screen.backPixels == nullptr) return;
  syncBackBufferFor2D();
  blitter.clearBackBuffer();
  finishBlit();
}

void blitCopy(uint32_t source, int32_t sx, int32_t sy, int32_t strideBytes, int32_t dx, int32_t dy, int32_t w,
              int32_t h) {
  if (screen.backPixels == nullptr) return;
  syncBackBufferFor2D();
  blitter.blitCopy(source, sx, sy, strideBytes, dx, dy, w, h);
  finishBlit();
}

void blitKeyedCopy(uint32_t source, int32_t sx, int32_t sy, int32_t strideBytes, int32_t dx, int32_t dy, int32_t w,
                   int32_t h, uint16_t key) {
  if (screen.backPixels == nullptr) return;
  syncBackBufferFor2D();
  blitter.blitKeyedCopy(source, sx, sy, strideBytes, dx, dy, w, h, key);
  finishBlit();
}

void blitFill(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour) {
  if (screen.backPixels == nullptr) return;
  syncBackBufferFor2D();
  blitter.blitFill(x, y, w, h, colour);
  finishBlit();
}
