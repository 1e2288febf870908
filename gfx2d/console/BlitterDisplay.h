// The display-device operations as Blitter and control-register programming.
//
// Owns the order and values of every register access: the vertical-sync wait, the copy, keyed copy
// and fill operations, the dummy operation that follows each of them, and the registers taken over
// at start-up and handed back at exit. Does not own the mappings (ConsoleDisplay.cpp on the
// handheld, a model in tests) nor the Screen state.
//
// The Blitter always addresses the BackBuffer at its fixed physical address with a 640-byte stride,
// so every operation assumes the 320 x 240 display; rectangles outside it are ignored rather than
// allowed to write past the frame.
#pragma once

#include <cstdint>

#include "device/RegisterWindow.h"

// Blitter registers: 32-bit, byte offsets into its 256-byte window.
inline constexpr uint32_t kBlitterPhysical = 0xE0020000;
inline constexpr uint32_t kBlitterWindowSize = 0x100;
inline constexpr uint32_t kBlitDestinationControl = 0x00;
inline constexpr uint32_t kBlitDestinationAddress = 0x04;
inline constexpr uint32_t kBlitDestinationStride = 0x08;
inline constexpr uint32_t kBlitSourceControl = 0x0C;
inline constexpr uint32_t kBlitSourceAddress = 0x10;
inline constexpr uint32_t kBlitSourceStride = 0x14;
inline constexpr uint32_t kBlitPatternControl = 0x20;
inline constexpr uint32_t kBlitForeground = 0x24;
inline constexpr uint32_t kBlitBackground = 0x28;
inline constexpr uint32_t kBlitSize = 0x2C;
inline constexpr uint32_t kBlitControl = 0x30;
inline constexpr uint32_t kBlitStatus = 0x34;  // bit 0 reads 1 while busy; writing 1 starts

// Register values.
inline constexpr uint32_t kDestinationBackBuffer = 0x20;  // plus kOddPixel for an odd x
inline constexpr uint32_t kDestinationFrontBuffer = 0x60;
inline constexpr uint32_t kSourceFromMemory = 0x1A0;  // plus kOddPixel for an odd x
inline constexpr uint32_t kSourceDummy = 0x100;
inline constexpr uint32_t kSourceNone = 0;
inline constexpr uint32_t kOddPixel = 0x10;
inline constexpr uint32_t kPatternNone = 0;
inline constexpr uint32_t kPatternSolid = 0x30;
inline constexpr uint32_t kControlCopy = 0x7CC;       // source copy
inline constexpr uint32_t kControlKeyedCopy = 0xFCC;  // source copy, key colour in bits 16...31
inline constexpr uint32_t kControlFill = 0x3F0;       // pattern copy
inline constexpr uint32_t kControlDummy = 0x3AA;      // destination unchanged
inline constexpr uint32_t kFrameStride = 640;

class BlitterDisplay {
 public:
  BlitterDisplay(RegisterWindow& blitterRegisters, RegisterWindow& deviceRegisters)
      : blitter(blitterRegisters), control(deviceRegisters) {}

  // Reads the sync polarity, saves the two display registers and sets them for the program, and
  // raises the processor clock to 240 MHz.
  void takeOver();
  // The register part of the exit: restores the saved registers, waits for the Blitter, lowers the
  // clock to 200 MHz.
  void handBack();

  // Waits for vertical blanking, then copies the BackBuffer to the FrontBuffer.
  void showBackBuffer();
  // Fills the whole BackBuffer with colour 0.
  void clearBackBuffer();
  // Copies a rectangle of 16-bit pixels from physical memory into the BackBuffer.
  void blitCopy(uint32_t source, int32_t sx, int32_t sy, int32_t strideBytes, int32_t dx, int32_t dy, int32_t w,
                int32_t h);
  // blitCopy that leaves destination pixels where the source pixel equals key.
  void blitKeyedCopy(uint32_t source, int32_t sx, int32_t sy, int32_t strideBytes, int32_t dx, int32_t dy, int32_t w,
                     int32_t h, uint16_t key);
  // Fills a rectangle of the BackBuffer with an RGB565 colour.
  void blitFill(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour);

  // Starts the programmed operation once the Blitter is idle, then runs the 8 x 1 dummy operation
  // on the FrontBuffer behind it.
  void runBlit();
  // Spins until the Blitter reports idle.
  void waitIdle();

  // Bit 6 of the polarity register as read by takeOver.
  uint16_t syncPolarity() const { return polarity; }

 private:
  void waitVerticalBlank();
  bool programCopy(uint32_t source, int32_t sx, int32_t sy, int32_t strideBytes, int32_t dx, int32_t dy, int32_t w,
                   int32_t h);

  RegisterWindow& blitter;
  RegisterWindow& control;
  uint16_t polarity = 0;
  uint16_t savedControlRegisters[2] = {0, 0};
  bool tookOver = false;
};
