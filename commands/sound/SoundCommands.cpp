// Argument conversion for the sound commands. The work is done by SoundSlots and Music.
#include "commands/sound/SoundCommands.h"

#include <SDL_mixer.h>

#include <cstdio>

#include "registry/Services.h"
#include "sound/AudioDevice.h"
#include "sound/Music.h"
#include "sound/SoundSlots.h"

namespace {

constexpr int32_t kHandleSlotStep = 256;

// -1 ... 1 onto -255 ... 255, clamped; NaN is centred.
int32_t panValue(Number pan) {
  if (pan < -1) return -SoundSlots::kPanRange;
  if (pan >= 1) return SoundSlots::kPanRange;
  return toInt32(pan * SoundSlots::kPanRange);
}

// A volume fraction onto SDL_mixer's 0 ... 128 in whole percent steps (0.5 gives 64).
int32_t chunkVolume(Number volume) {
  Number percent = volume * 100;
  if (!(percent > 0)) percent = 0;
  if (percent > 100) percent = 100;
  return toInt32(percent) * MIX_MAX_VOLUME / 100;
}

// SDL_mixer 1.2 keeps its channel count after Mix_CloseAudio while freeing the channels, so channel
// queries are only made while our device holds the mixer open (an unopened mixer answers the same:
// nothing plays).
bool mixerOpen() {
  return withAudio([](const AudioDevice& audio) { return audio.opened; });
}

void printMovieNotice() {
  std::printf("PLAYMOVIE + LOOPMOVIE only on Win32\n");
  std::fflush(stdout);
}

}  // namespace

void cmdLoadSound(const RuntimeString& fileName, Number slot, Number /*unused*/) {
  withSoundSlots([&](SoundSlots& slots) { slots.load(SoundSlots::slotIndex(slot), fileName.cStr()); });
}

Number cmdPlaySound(Number slot, Number pan, Number volume) {
  return withSoundSlots(Number{-1}, [&](SoundSlots& slots) -> Number {
    const int32_t index = SoundSlots::slotIndex(slot);
    const int32_t channel = slots.play(index, panValue(pan), chunkVolume(volume));
    if (channel < 0) return -1;
    return channel + kHandleSlotStep * index;
  });
}

Number cmdSoundPlaying(Number handle) {
  if (!(handle >= 0)) return kFalse;
  const int32_t channel = toInt32(handle) % kHandleSlotStep;
  if (channel >= AudioDevice::kMixingChannels || !mixerOpen()) return kFalse;
  return toTruth(Mix_Playing(channel) != 0);
}

void cmdStopSounds() {
  if (mixerOpen()) Mix_HaltChannel(-1);
}

void cmdPlayMusic(const RuntimeString& fileName) { playMusic(fileName.cStr()); }

void cmdStopMusic() { stopMusic(); }

void cmdPlayMovie(const RuntimeString& /*fileName*/) { printMovieNotice(); }

void cmdLoopMovie(const RuntimeString& /*fileName*/) { printMovieNotice(); }

Number cmdMovieQuery() {
  printMovieNotice();
  return kFalse;
}
