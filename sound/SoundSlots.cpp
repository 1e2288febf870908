// Sample loading and playing over SDL_mixer.
//
// Sample files are read by SDL_mixer (WAVE, AIFF, 8SVX, VOC, Ogg Vorbis as its build supports); we
// only find and open the file and hand the stream over. A file SDL_mixer rejects, or any file when
// the mixer is not open, leaves the slot empty; nothing is reported beyond the file lookup's own
// lines.
#include "sound/SoundSlots.h"

#include <SDL_mixer.h>

#include <cstdio>

#include "files/FileResolver.h"

namespace {

bool usableSlot(int32_t index) { return index >= 0 && index <= SoundSlots::kLastSlot; }

// Opens the resolved file case-insensitively (resolveFileName accepts a name in another letter case
// but hands it back as spelled) and wraps it in an SDL stream that closes the file when freed.
SDL_RWops* openSampleStream(const char* fileName) {
  char path[kResolvedPathSize];
  if (!resolveFileName(fileName, path)) return nullptr;
  FILE* file = openFileAnyCase(path, "rb");
  if (file == nullptr) return nullptr;
  SDL_RWops* stream = SDL_RWFromFP(file, 1);
  if (stream == nullptr) std::fclose(file);
  return stream;
}

}  // namespace

SoundSlots::~SoundSlots() {
  for (int32_t index = 0; index < kTableSize; ++index) release(index);
}

int32_t SoundSlots::slotIndex(Number slot) {
  if (slot < 0) return -1;
  const int32_t index = toInt32(slot);
  return index > kLastSlot ? kLastSlot : index;
}

void SoundSlots::load(int32_t index, const char* fileName) {
  if (!usableSlot(index)) return;
  release(index);
  SDL_RWops* stream = openSampleStream(fileName);
  if (stream == nullptr) return;
  chunks[static_cast<size_t>(index)] = Mix_LoadWAV_RW(stream, 1);
}

int32_t SoundSlots::play(int32_t index, int32_t pan, int32_t volume) {
  Mix_Chunk* sample = chunk(index);
  if (!usableSlot(index) || sample == nullptr) return -1;
  Mix_VolumeChunk(sample, volume);

  // Starting and panning under one audio lock, so the mixer never plays the first buffer of a
  // hard-left sound centred (SDL's audio lock is recursive; SDL_mixer takes it again inside).
  const Uint8 left = static_cast<Uint8>(pan > 0 ? kPanRange - pan : kPanRange);
  const Uint8 right = static_cast<Uint8>(pan < 0 ? kPanRange + pan : kPanRange);
  SDL_LockAudio();
  const int channel = Mix_PlayChannelTimed(-1, sample, 0, -1);
  // Full volume on both sides removes any panning a channel kept from its previous sound.
  if (channel >= 0) Mix_SetPanning(channel, left, right);
  SDL_UnlockAudio();
  return channel;
}

Mix_Chunk* SoundSlots::chunk(int32_t index) const {
  if (index < 0 || index >= kTableSize) return nullptr;
  return chunks[static_cast<size_t>(index)];
}

void SoundSlots::release(int32_t index) {
  if (index < 0 || index >= kTableSize) return;
  Mix_Chunk*& slot = chunks[static_cast<size_t>(index)];
  if (slot == nullptr) return;
  Mix_FreeChunk(slot);
  slot = nullptr;
}
