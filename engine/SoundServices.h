// Creating and destroying the sound services (AudioDevice, SoundSlots) and freeing the music, as
// start-up and the end sequence need them. Each step is its own function because the end sequence
// interleaves them with other services' steps.
#pragma once

// Opens the mixer into audioDevice; a failed open leaves it marked not opened.
void createAudioDevice();

// Creates the empty soundSlots table.
void createSoundSlots();

// Both start-up steps in their order: the mixer, then the slot table.
void createSoundServices();

// Frees the current music, if any.
void freeMusic();

// Frees every sample and the slot table; soundSlots becomes null.
void destroySoundSlots();

// Closes the mixer and deletes audioDevice; audioDevice becomes null.
void destroyAudioDevice();

// The whole sound end sequence in its order: music, samples and table, mixer.
void destroySoundServices();
