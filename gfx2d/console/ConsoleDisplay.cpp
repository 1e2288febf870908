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
#include "gfx2d/PixelSpans.h"
#include "gfx2d/RasterizerLink.h"
#include "gfx2d/Screen.h"
#include "gfx2d/console/BlitterDisplay.h"
#include "runtime/EngineAssert.h"

namespace {

MappedRegisterWindow blitterRegisters;
MappedRegisterWindow deviceRegisters;
BlitterDisplay blitter(blitterRegisters, deviceRegisters);
uint16_t* mappedBackBuffer = nullptr;  // mapped once per process, kept for later restarts
bool hardwareTaken = false;
Screen* startedTarget = nullptr;  // the Screen the display was started on, released at exit

void printLine(const char* text) {
  std::printf("%s\n", text);
  std::fflush(stdout);
}

// Runs only when the process exits normally, i.e. when the menu program could not be started.
void cleanUpDisplay() {
  if (startedTarget != nullptr && startedTarget->deviceFd != 0) {
    ::close(startedTarget->deviceFd);
    startedTarget->deviceFd = 0;
  }
  if (startedTarget != nullptr && startedTarget->backPixels != nullptr) {
    closeUpperMemory();
    startedTarget->backPixels = nullptr;
  }
  printLine("Cleaning up...");
  if (hardwareTaken) blitter.handBack();
  closeUpperMemory();
}

// The 2D layer draws into the BackBuffer in software right after an operation returns; letting the
// Blitter still run then would mix its pixels with the software's (or show a half-drawn frame).
void finishBlit() { blitter.waitIdle(); }

// Whether an operation may go ahead on target: the Blitter only ever addresses the mapped BackBuffer,
// at rectangles the caller has clipped to the display.
bool blitterTarget(const Screen& target, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (target.backPixels == nullptr) return false;
  ENGINE_ASSERT(target.backPixels == mappedBackBuffer, "the Blitter draws into the BackBuffer only");
  ENGINE_ASSERT(w > 0 && h > 0 && target.holds(x, y, w, h),
                "the display device is given rectangles clipped to the display");
  return true;
}

void* mapOrEnd(uint32_t physical, uint32_t size, const char* what) {
  void* mapping = mapPhysicalWindow(physical, size);
  if (mapping == nullptr) {
    std::printf("%s could not be mapped\n", what);
    std::fflush(stdout);
  }
  return mapping;
}

}  // namespace

bool startDisplay(Screen& target, int32_t width, int32_t height) {
  // The Blitter paths address fixed 320 x 240 frames.
  if (!setScreenGeometry(target, width, height)) return false;
  initUpperMemory();
  if (target.deviceFd != 0) {
    ::close(target.deviceFd);
    target.deviceFd = 0;
  }
  // A restart keeps the upper-memory mapping: closing it here would drop the block table's
  // allocations (every loaded sprite) on the next UpperMalloc.
  target.backPixels = nullptr;
  target.frontPixels = nullptr;

  startedTarget = &target;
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

  target.frontPixels = static_cast<uint16_t*>(mapOrEnd(kFrontBufferPhysical, kFrameBufferBytes, "The FrontBuffer"));
  if (mappedBackBuffer == nullptr)
    mappedBackBuffer = static_cast<uint16_t*>(mapOrEnd(kBackBufferPhysical, kFrameBufferBytes, "The BackBuffer"));
  if (target.frontPixels == nullptr || mappedBackBuffer == nullptr) return false;
  target.backPixels = mappedBackBuffer;

  showBackBuffer(target);
  printLine("dummy blit");
  blitter.waitIdle();
  printLine("clear bb");
  clearBackBuffer(target);
  std::printf("BackBuffer is %p (virtual)\n", static_cast<void*>(target.backPixels));
  std::fflush(stdout);
  if (rasterizerLink.attachFrameBuffer != nullptr) rasterizerLink.attachFrameBuffer(width, height, target.backPixels);
  return true;
}

void showBackBuffer(Screen& target) {
  if (target.backPixels != nullptr) {
    blitter.showBackBuffer();
    finishBlit();
  }
  setBlendValue(target, 0);
}

void clearBackBuffer(Screen& target) {
  if (target.backPixels == nullptr) return;
  blitter.clearBackBuffer();
  finishBlit();
}

void blitCopy(Screen& target, uint32_t source, int32_t sx, int32_t sy, int32_t strideBytes, int32_t dx, int32_t dy,
              int32_t w, int32_t h) {
  if (!blitterTarget(target, dx, dy, w, h)) return;
  blitter.blitCopy(source, sx, sy, strideBytes, dx, dy, w, h);
  finishBlit();
}

void blitKeyedCopy(Screen& target, uint32_t source, int32_t sx, int32_t sy, int32_t strideBytes, int32_t dx, int32_t dy,
                   int32_t w, int32_t h, uint16_t key) {
  if (!blitterTarget(target, dx, dy, w, h)) return;
  blitter.blitKeyedCopy(source, sx, sy, strideBytes, dx, dy, w, h, key);
  finishBlit();
}

void blitBlendedCopy(Screen& target, uint32_t source, int32_t sx, int32_t sy, int32_t strideBytes, int32_t dx,
                     int32_t dy, int32_t w, int32_t h, uint16_t key) {
  if (!blitterTarget(target, dx, dy, w, h)) return;
  // The Blitter has no blend: the processor reads the source through the upper-memory mapping.
  const auto* s = static_cast<const uint16_t*>(fromPhysical(
      source + static_cast<uint32_t>(sy) * static_cast<uint32_t>(strideBytes) + static_cast<uint32_t>(sx) * 2));
  if (s == nullptr) return;
  blendRectangleKeyed(target.pixelAt(dx, dy), target.pitch, s, strideBytes / 2, w, h, target.blendValue, key);
}

void blitFill(Screen& target, int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour) {
  if (!blitterTarget(target, x, y, w, h)) return;
  blitter.blitFill(x, y, w, h, colour);
  finishBlit();
}
