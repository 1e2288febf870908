// The sound services' part of start-up and the end sequence.
#include "sound/SoundServices.h"

#include "runtime/Services.h"
#include "sound/AudioDevice.h"
#include "sound/Music.h"
#include "sound/SoundSlots.h"

void createSoundServices() {
  if (audioDevice == nullptr) audioDevice = new AudioDevice();
  if (soundSlots == nullptr) soundSlots = new SoundSlots();
}

void freeMusic() { stopMusic(); }

void destroySoundSlots() {
  delete soundSlots;
  soundSlots = nullptr;
}

void destroyAudioDevice() {
  delete audioDevice;
  audioDevice = nullptr;
}

void destroySoundServices() {
  freeMusic();
  destroySoundSlots();
  destroyAudioDevice();
}
