// The sound services' part of start-up and the end sequence.
#include "engine/SoundServices.h"

#include "registry/Services.h"
#include "sound/AudioDevice.h"
#include "sound/Music.h"
#include "sound/SoundSlots.h"

// Creation is skipped when the service already exists, so a second call keeps the first object.
void createAudioDevice() {
  if (audioDevice == nullptr) audioDevice = new AudioDevice();
}

void createSoundSlots() {
  if (soundSlots == nullptr) soundSlots = new SoundSlots();
}

void createSoundServices() {
  createAudioDevice();
  createSoundSlots();
}

void freeMusic() { stopMusic(); }

// Deleting a null pointer does nothing, so this step may run again after soundSlots has been
// cleared.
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
