// MixerLibrary: SDL_mixer, loaded into the process when a program first needs sound.
//
// SDL_mixer brings its decoders and synthesisers with it (tracker modules, MIDI synthesis with its
// own audio stack, several codecs): dozens of libraries and megabytes of memory that a program
// without sound never uses. load() opens it with dlopen and resolves the calls the sound services
// make; when it is missing or incomplete, load() says so once on standard error and answers false
// from then on, and the sound services behave as with a mixer that did not open.
#pragma once

#include <SDL_mixer.h>

struct MixerLibrary {
  int(SDLCALL* openAudio)(int frequency, Uint16 format, int channels, int chunkSize) = nullptr;
  int(SDLCALL* allocateChannels)(int count) = nullptr;
  void(SDLCALL* closeAudio)() = nullptr;
  int(SDLCALL* querySpec)(int* frequency, Uint16* format, int* channels) = nullptr;
  Mix_Chunk*(SDLCALL* loadWavRw)(SDL_RWops* source, int freeSource) = nullptr;
  void(SDLCALL* freeChunk)(Mix_Chunk* chunk) = nullptr;
  int(SDLCALL* volumeChunk)(Mix_Chunk* chunk, int volume) = nullptr;
  int(SDLCALL* playChannelTimed)(int channel, Mix_Chunk* chunk, int loops, int ticks) = nullptr;
  int(SDLCALL* setPanning)(int channel, Uint8 left, Uint8 right) = nullptr;
  int(SDLCALL* playing)(int channel) = nullptr;
  int(SDLCALL* haltChannel)(int channel) = nullptr;
  Mix_Music*(SDLCALL* loadMusicTypeRw)(SDL_RWops* source, Mix_MusicType type, int freeSource) = nullptr;
  int(SDLCALL* playMusic)(Mix_Music* music, int loops) = nullptr;
  int(SDLCALL* volumeMusic)(int volume) = nullptr;
  void(SDLCALL* freeMusic)(Mix_Music* music) = nullptr;

  // Loads and resolves everything on the first call; later calls answer the first call's result.
  bool load();
  // True once load() has succeeded.
  bool loaded() const { return state > 0; }

 private:
  int state = 0;  // 0 not tried, 1 loaded, -1 failed
};

// The process's one instance.
MixerLibrary& mixerLibrary();
