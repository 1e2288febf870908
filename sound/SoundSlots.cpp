// Sample loading and playing over SDL_mixer.
//
// Sample files are decoded by SDL_mixer (WAVE, AIFF, 8SVX, VOC, Ogg Vorbis); we find the file,
// read it whole (up to kMaxSampleFileBytes), let SampleFileCheck turn away headers that would crash
// SDL's converter, and hand the bytes over. A file refused or rejected, or any file when the mixer
// is not open, leaves the slot empty; nothing is reported beyond the file lookup's own lines.
#include "sound/SoundSlots.h"

#include <SDL_mixer.h>

#include <cstdio>
#include <vector>

#include "files/FileResolver.h"
#include "sound/MixerStreams.h"
#include "sound/SampleFileCheck.h"

namespace {

bool usableSlot(int32_t index) { return index >= 0 && index <= SoundSlots::kLastSlot; }

// Reads the resolved file whole. Empty when it cannot be read or is too large.
std::vector<uint8_t> readSampleFile(const char* fileName) {
  std::vector<uint8_t> bytes;
  const ResolvedFile resolved = openDataFile(fileName);
  FILE* file = resolved.file();
  if (file == nullptr) return bytes;
  uint8_t block[65536];
  size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
    if (bytes.size() + got > kMaxSampleFileBytes) {
      bytes.clear();
      break;
    }
    bytes.insert(bytes.end(), block, block + got);
  }
  if (std::ferror(file) != 0) bytes.clear();
  return bytes;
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
  const std::vector<uint8_t> bytes = readSampleFile(fileName);
  if (!sampleFileAcceptable(bytes.data(), bytes.size())) return;
  chunks[static_cast<size_t>(index)] = loadChunkFromBytes(bytes.data(), bytes.size());
}

int32_t SoundSlots::play(int32_t index, int32_t pan, int32_t volume) {
  Mix_Chunk* sample = chunk(index);
  if (!usableSlot(index) || sample == nullptr) return -1;

  // Starting and panning under one audio lock, so the mixer never plays the first buffer of a
  // hard-left sound centred (SDL's audio lock is recursive; SDL_mixer takes it again inside).
  const Uint8 left = static_cast<Uint8>(pan > 0 ? kPanRange - pan : kPanRange);
  const Uint8 right = static_cast<Uint8>(pan < 0 ? kPanRange + pan : kPanRange);
  SDL_LockAudio();
  const int channel = playChunk(sample, volume);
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
