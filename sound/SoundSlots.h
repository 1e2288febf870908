// SoundSlots: the numbered sample table (SDL_mixer chunks) and starting samples on free channels.
//
// The table owns every chunk it holds: a chunk is freed when its slot is reloaded and when the
// table is destroyed. The table has 256 entries; slots 0 ... 127 are the ones reachable by number
// (see slotIndex). Mixing, channel bookkeeping and the audio thread belong to SDL_mixer.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/Number.h"

struct Mix_Chunk;

class SoundSlots {
 public:
  static constexpr int32_t kTableSize = 256;
  static constexpr int32_t kLastSlot = 127;
  // Pan values run from -255 (left only) through 0 (centred) to 255 (right only).
  static constexpr int32_t kPanRange = 255;

  SoundSlots() = default;
  // Frees every sample.
  ~SoundSlots();
  SoundSlots(const SoundSlots&) = delete;
  SoundSlots& operator=(const SoundSlots&) = delete;

  // A slot number as the game passes it, truncated: 128 or more means 127, negative means no slot
  // (-1).
  static int32_t slotIndex(Number slot);

  // Frees the slot's sample, then loads fileName into it through the data-file lookup (any letter
  // case, pack file). A failed load leaves the slot empty. An index outside 0 ... 127 does nothing.
  void load(int32_t index, const char* fileName);

  // Starts the slot's sample once on the first free channel at volume (0 ... 128) and pan (-255 ...
  // 255). The channel, or -1 when the slot is empty, the index is outside 0 ... 127 or no channel
  // is free.
  int32_t play(int32_t index, int32_t pan, int32_t volume);

  // The sample in a slot, or null (also for an index outside the table).
  Mix_Chunk* chunk(int32_t index) const;

  // Frees the sample in a slot and empties it.
  void release(int32_t index);

 private:
  std::array<Mix_Chunk*, kTableSize> chunks{};
};
