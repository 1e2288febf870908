// Opening and closing SDL_mixer. SDL_OpenAudio (called by Mix_OpenAudio) brings up SDL's audio
// subsystem itself, so no SDL_Init is needed here; closing shuts it down again.
#include "sound/AudioDevice.h"

#include <SDL_mixer.h>

static_assert(AudioDevice::kFormat == AUDIO_S16LSB);

AudioDevice::AudioDevice() {
  if (Mix_OpenAudio(kFrequency, kFormat, kChannels, kBufferFrames) != 0) return;
  Mix_AllocateChannels(kMixingChannels);
  opened = true;
}

AudioDevice::~AudioDevice() {
  if (opened) Mix_CloseAudio();
}

MixerSpec AudioDevice::grantedSpec() const {
  MixerSpec spec;
  if (!opened || Mix_QuerySpec(&spec.frequency, &spec.format, &spec.channels) == 0) return MixerSpec{};
  return spec;
}
