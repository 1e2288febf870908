// Blitter and control-register programming of the display. See BlitterDisplay.h.
#include "gfx2d/console/BlitterDisplay.h"

#include "device/UpperMemory.h"
#include "device/console/ControlRegisters.h"

namespace {

constexpr int32_t kFrameWidth = 320;
constexpr int32_t kFrameHeight = 240;
// Width goes in the low half and height in the high half, the same layout that sizeRegister
// builds: 320 | (240 << 16).
constexpr uint32_t kFrameSize = kFrameWidth | (kFrameHeight << 16);
// The 8 x 1 size of runBlit's dummy pass.
constexpr uint32_t kDummySize = 8 | (1 << 16);

// A short pause between two status reads, so the spin does not saturate the bus the Blitter uses.
inline void idleCycles() {
  // The empty asm with a memory clobber keeps the compiler from deleting the loop or keeping
  // memory values in registers across it.
  for (int i = 0; i < 8; ++i) asm volatile("" ::: "memory");
}

// Clears the two low bits, so an address ending in 6 becomes one ending in 4.
uint32_t roundDown4(uint32_t address) { return address & ~3u; }

uint32_t sizeRegister(int32_t w, int32_t h) { return static_cast<uint32_t>(w) | (static_cast<uint32_t>(h) << 16); }

bool insideFrame(int32_t x, int32_t y, int32_t w, int32_t h) {
  // Written as x <= kFrameWidth - w rather than x + w <= kFrameWidth, so no sum can overflow. For
  // example, x = 319 with w = 2 gives 319 <= 318, which is rejected.
  return x >= 0 && y >= 0 && w > 0 && h > 0 && x <= kFrameWidth - w && y <= kFrameHeight - h;
}

uint32_t backBufferAddress(int32_t x, int32_t y) {
  // Each row is kFrameStride bytes and each pixel is 2 bytes.
  return kBackBufferPhysical + static_cast<uint32_t>(y) * kFrameStride + static_cast<uint32_t>(x) * 2;
}

// Every source row must lie in upper memory: a wrong address would let the Blitter read anywhere.
bool sourceInUpperMemory(uint32_t source, int32_t sx, int32_t sy, int32_t strideBytes, int32_t w, int32_t h) {
  if (sx < 0 || sy < 0 || strideBytes <= 0) return false;
  // The sums are taken in 64 bits, so a large sy * strideBytes cannot wrap back into range. With
  // sx = sy = 0, stride 16, w = 8 and h = 2, last is source + 31, the final byte of the second
  // row.
  const uint64_t first = static_cast<uint64_t>(source) +
                         static_cast<uint64_t>(sy) * static_cast<uint64_t>(strideBytes) + static_cast<uint64_t>(sx) * 2;
  const uint64_t last =
      first + static_cast<uint64_t>(h - 1) * static_cast<uint64_t>(strideBytes) + static_cast<uint64_t>(w) * 2 - 1;
  return first >= kUpperPhysicalBase && last < static_cast<uint64_t>(kUpperPhysicalBase) + kUpperSize;
}

}  // namespace

void BlitterDisplay::takeOver() {
  // Polarity is read before anything else is written; it tells waitVerticalBlank which status
  // level to spin on.
  polarity = control.read16(kControlSyncPolarity) & kSyncPolarityBit;
  // Both registers are saved before the writes below change them, so that handBack can put them
  // back.
  savedControlRegisters[0] = control.read16(kControlDisplayEnable);
  savedControlRegisters[1] = control.read16(kControlDisplayMask);
  tookOver = true;
  control.write16(kControlDisplayMask, 0xFFFF);
  // The enable bit is ORed in, so the other bits of the register are kept.
  control.write16(kControlDisplayEnable, control.read16(kControlDisplayEnable) | kDisplayEnableBit);
  control.write16(kControlClock, kClockRunning);
}

void BlitterDisplay::handBack() {
  // Without a take-over there is nothing saved; writing zeros would switch the display off.
  if (tookOver) {
    control.write16(kControlDisplayEnable, savedControlRegisters[0]);
    control.write16(kControlDisplayMask, savedControlRegisters[1]);
  }
  // Any blit still running is allowed to finish before the clock is set for exit.
  waitIdle();
  control.write16(kControlClock, kClockAtExit);
}

void BlitterDisplay::waitVerticalBlank() {
  // With polarity set, the loop spins while the status bit is set; otherwise it spins while the
  // bit is clear. Neither loop has a time limit.
  if (polarity != 0) {
    while ((control.read16(kControlSyncStatus) & kSyncStatusBit) != 0) {
    }
  } else {
    while ((control.read16(kControlSyncStatus) & kSyncStatusBit) == 0) {
    }
  }
}

void BlitterDisplay::waitIdle() {
  while ((blitter.read32(kBlitStatus) & 1) != 0) idleCycles();
}

// Waits for status bit 0 to clear, writes 1 to status, then runs the dummy pass and waits again.
// Callers program their operation's registers first, and the call returns only with the Blitter
// idle.
void BlitterDisplay::runBlit() {
  waitIdle();
  blitter.write32(kBlitStatus, 1);
  // The dummy operation: an 8 x 1 pass over the FrontBuffer that leaves it unchanged.
  blitter.write32(kBlitDestinationControl, kDestinationFrontBuffer);
  blitter.write32(kBlitDestinationAddress, kFrontBufferPhysical);
  blitter.write32(kBlitSourceControl, kSourceDummy);
  blitter.write32(kBlitPatternControl, kPatternNone);
  blitter.write32(kBlitSize, kDummySize);
  blitter.write32(kBlitControl, kControlDummy);
  waitIdle();
  blitter.write32(kBlitStatus, 1);
}

void BlitterDisplay::showBackBuffer() {
  // The whole frame is copied BackBuffer to FrontBuffer only after a vertical blank has been seen.
  waitVerticalBlank();
  blitter.write32(kBlitDestinationControl, kDestinationFrontBuffer);
  blitter.write32(kBlitDestinationAddress, kFrontBufferPhysical);
  blitter.write32(kBlitDestinationStride, kFrameStride);
  blitter.write32(kBlitSourceControl, kSourceFromMemory);
  blitter.write32(kBlitSourceAddress, kBackBufferPhysical);
  blitter.write32(kBlitSourceStride, kFrameStride);
  blitter.write32(kBlitPatternControl, kPatternNone);
  blitter.write32(kBlitSize, kFrameSize);
  blitter.write32(kBlitControl, kControlCopy);
  runBlit();
}

void BlitterDisplay::clearBackBuffer() { blitFill(0, 0, kFrameWidth, kFrameHeight, 0); }

bool BlitterDisplay::programCopy(uint32_t source, int32_t sx, int32_t sy, int32_t strideBytes, int32_t dx, int32_t dy,
                                 int32_t w, int32_t h) {
  // On failure no register is written, and the callers return before setting the size and control
  // or calling runBlit.
  if (!insideFrame(dx, dy, w, h) || !sourceInUpperMemory(source, sx, sy, strideBytes, w, h)) return false;
  // The address registers take multiples of 4; the odd-pixel bit says the rectangle starts one
  // 16-bit pixel further on.
  blitter.write32(kBlitDestinationAddress, roundDown4(backBufferAddress(dx, dy)));
  // Bit 4 carries the odd-pixel flag. With dx = 3 and dy = 0 the address is base + 6, which is
  // rounded down to base + 4, and the flag is set to 1.
  blitter.write32(kBlitDestinationControl, kDestinationBackBuffer | (static_cast<uint32_t>(dx & 1) << 4));
  blitter.write32(kBlitDestinationStride, kFrameStride);
  blitter.write32(kBlitSourceAddress,
                  roundDown4(source + static_cast<uint32_t>(sy) * static_cast<uint32_t>(strideBytes) +
                             static_cast<uint32_t>(sx) * 2));
  blitter.write32(kBlitSourceStride, static_cast<uint32_t>(strideBytes));
  blitter.write32(kBlitPatternControl, kPatternNone);
  blitter.write32(kBlitSourceControl, kSourceFromMemory | (static_cast<uint32_t>(sx & 1) << 4));
  return true;
}

void BlitterDisplay::blitCopy(uint32_t source, int32_t sx, int32_t sy, int32_t strideBytes, int32_t dx, int32_t dy,
                              int32_t w, int32_t h) {
  if (!programCopy(source, sx, sy, strideBytes, dx, dy, w, h)) return;
  blitter.write32(kBlitControl, kControlCopy);
  blitter.write32(kBlitSize, sizeRegister(w, h));
  runBlit();
}

void BlitterDisplay::blitKeyedCopy(uint32_t source, int32_t sx, int32_t sy, int32_t strideBytes, int32_t dx, int32_t dy,
                                   int32_t w, int32_t h, uint16_t key) {
  if (!programCopy(source, sx, sy, strideBytes, dx, dy, w, h)) return;
  // The key colour goes in the high 16 bits and the keyed-copy control in the low bits.
  blitter.write32(kBlitControl, (static_cast<uint32_t>(key) << 16) | kControlKeyedCopy);
  blitter.write32(kBlitSize, sizeRegister(w, h));
  runBlit();
}

void BlitterDisplay::blitFill(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour) {
  if (!insideFrame(x, y, w, h)) return;
  blitter.write32(kBlitDestinationAddress, roundDown4(backBufferAddress(x, y)));
  blitter.write32(kBlitDestinationControl, kDestinationBackBuffer | (static_cast<uint32_t>(x & 1) << 4));
  blitter.write32(kBlitDestinationStride, kFrameStride);
  blitter.write32(kBlitSourceControl, kSourceNone);
  blitter.write32(kBlitPatternControl, kPatternSolid);
  // Foreground and background are both set to the colour, so the solid pattern writes that single
  // colour.
  blitter.write32(kBlitForeground, colour);
  blitter.write32(kBlitBackground, colour);
  blitter.write32(kBlitSize, sizeRegister(w, h));
  blitter.write32(kBlitControl, kControlFill);
  runBlit();
}
