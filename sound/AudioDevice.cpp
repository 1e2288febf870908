// Opening and closing SDL_mixer. SDL_OpenAudio (called by Mix_OpenAudio) brings up SDL's audio
// subsystem itself, so no SDL_Init is needed here; closing shuts it down again. The library itself
// is loaded by the first open (see MixerLibrary).
#include "sound/AudioDevice.h"

#include "sound/MixerLibrary.h"

static_assert(AudioDevice::kFormat == AUDIO_S16LSB);

bool AudioDevice::open() {
  if (openTried) return opened;
  openTried = true;
  MixerLibrary& mixer = mixerLibrary();
  if (!mixer.load() || mixer.openAudio(kFrequency, kFormat, kChannels, kBufferFrames) != 0) return false;
  mixer.allocateChannels(kMixingChannels);
  opened = true;
  return true;
}

AudioDevice::~AudioDevice() {
  if (opened) mixerLibrary().closeAudio();
}

MixerSpec AudioDevice::grantedSpec() const {
  MixerSpec spec;
  if (!opened || mixerLibrary().querySpec(&spec.frequency, &spec.format, &spec.channels) == 0) return MixerSpec{};
  return spec;
}
