// The sound services' part of start-up and the end sequence.
#include "sound/SoundServices.h"

#include "engine/Services.h"
#include "sound/AudioDevice.h"
#include "sound/Music.h"
#include "sound/SoundSlots.h"

// The mixer is open from start-up to program end: start-up loads the library and opens it here.
void createAudioDevice() {
  if (audioDevice != nullptr) return;
  audioDevice = new AudioDevice();
  audioDevice->open();
}

void createSoundSlots() {
  if (soundSlots == nullptr) soundSlots = new SoundSlots();
}

void createSoundServices() {
  createAudioDevice();
  createSoundSlots();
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
