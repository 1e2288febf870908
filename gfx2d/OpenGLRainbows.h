// OpenGLRainbows: the renderer object. One instance, created by start-up and reached through the
// process-wide `renderer` pointer.
//
// Owns the sprite slots, the 16 ScreenSlot records, the 16 font slots, the per-slot tables the 3D layer
// keeps (texture names, sizes), the viewport and the frame pacing, and the drawing into its target:
// the Screen it is made with (the process-wide one unless given another), which it hands to the
// display device, the sprite drawing, the primitives and the fonts. Drawing routines live in their
// own files.
#pragma once

#include <array>
#include <cstdint>

#include "files/FileResolver.h"
#include "gfx2d/BitmapFont.h"
#include "gfx2d/SlotTable.h"
#include "gfx2d/Sprite.h"
#include "gfx2d/SpriteDrawing.h"
#include "runtime/FramePacer.h"
#include "runtime/Number.h"

inline constexpr int32_t kSpriteSlotCount = 65536;
inline constexpr int32_t kScreenSlotCount = 16;
// Screen slots with a fixed use.
inline constexpr int32_t kBackgroundSlot = 0;
inline constexpr int32_t kFadeSlot = 1;
inline constexpr int32_t kTextInputBackupSlot = 3;

class OpenGLRainbows {
 public:
  // A renderer drawing into the process-wide Screen.
  OpenGLRainbows();
  // A renderer drawing into target, which must outlive it.
  explicit OpenGLRainbows(Screen& target);
  virtual ~OpenGLRainbows();
  OpenGLRainbows(const OpenGLRainbows&) = delete;
  OpenGLRainbows& operator=(const OpenGLRainbows&) = delete;

  // Starts the display and the frame pacing. False when the display cannot be started.
  bool initDisplay(void* windowHandle, int32_t width, int32_t height, int32_t optionWord1, int32_t fps,
                   int32_t optionWord2);
  // Shows the BackBuffer, restores it from the background (or black) and waits until the next frame
  // is due. Returns the milliseconds spent plus 1.0.
  Number presentFrame();
  // Sets the clip rectangle; a width or height <= 0 selects the whole display.
  void setViewport(int32_t x, int32_t y, int32_t width, int32_t height);
  // framePeriod = 2.0 ms for fps <= 0, else 1000 / fps.
  void limitFrameRate(int32_t fps);

  // The sprite in slot n, or null when n lies outside 0 ... 65535.
  Sprite* sprite(int64_t n);
  // The ScreenSlot n, or null outside 0 ... 15.
  Sprite* screenSlot(int64_t n);
  // Font slot n clamped to 0 ... 15.
  BitmapFont& font(int64_t n);

  // Empties sprite slot n (its GL textures and sizes too); ignored outside 0 ... 65535.
  void releaseSlot(int64_t n);
  // Loads a picture (BMP, then PNG) with the colour key into sprite slot n; false leaves it empty.
  bool loadSlot(int64_t n, const char* path, int32_t key);
  // The same from a file the resolver opened (read from its first byte).
  bool loadSlot(int64_t n, const ResolvedFile& file, int32_t key);
  // Sets the nominal and texture sizes of slot n (after a grab).
  void setSlotSizes(int64_t n, int32_t width, int32_t height);

  // Screen-slot operations: draw at (0, 0), grab the whole BackBuffer, release, load (no key).
  void drawScreenSlot(int32_t n);
  void grabScreenSlot(int32_t n);
  void releaseScreenSlot(int32_t n);
  bool loadScreenSlot(int32_t n, const char* path);
  bool loadScreenSlot(int32_t n, const ResolvedFile& file);

  // The slot tables are made a page at a time on first use (see SlotTable), so a program pays in
  // memory only for the slots it touches.
  SlotTable<std::array<uint32_t, 2>, kSpriteSlotCount> textureNames;
  // Per slot: texture-coordinate width and height (-1 while empty), nominal width and height.
  SlotTable<int32_t, kSpriteSlotCount> slotSizes[4] = {
      SlotTable<int32_t, kSpriteSlotCount>(-1), SlotTable<int32_t, kSpriteSlotCount>(-1),
      SlotTable<int32_t, kSpriteSlotCount>(0), SlotTable<int32_t, kSpriteSlotCount>(0)};
  float alphaFactor = 0.0f;
  SlotTable<Sprite, kSpriteSlotCount> sprites;
  Sprite screenSlots[kScreenSlotCount];
  SlotTable<BitmapFont, kFontSlotCount, 1> fonts;
  int32_t screenWidth = 0;
  int32_t screenHeight = 0;
  int32_t optionWord1 = 0;
  uint8_t displayFlag = 0;
  int32_t optionWord2 = 0;
  int32_t viewport[4] = {0, 0, 0, 0};
  uint8_t glReady = 0;
  // frameDue and framePeriod: when the next frame may be shown, and the milliseconds per frame.
  FramePacer pacer;

  // The Screen this renderer draws into, and its sprite drawing (which draws into the same).
  Screen& target;
  SpriteDrawing drawing{target};

  // The runtime clock in milliseconds (its time base is never moved from zero).
  static Number now();

 private:
  void resetSlotTables(int32_t n);
  bool decodeInto(Sprite& sprite, const ResolvedFile& file, int32_t key);
};
