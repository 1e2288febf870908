// The current music track over SDL_mixer. Music files are read by SDL_mixer itself (WAVE, AIFF,
// MIDI, Ogg Vorbis, MP3, tracker modules as its build supports); a file it rejects is reported on
// standard output and leaves no music current.
#include "sound/Music.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>

namespace {

Mix_Music* currentMusic = nullptr;

}  // namespace

void playMusic(const char* fileName) {
  stopMusic();
  currentMusic = Mix_LoadMUS(fileName != nullptr ? fileName : "");
  if (currentMusic == nullptr) {
    std::printf("PLAYMUSIC:\n%s\n", SDL_GetError());
    std::fflush(stdout);
    return;
  }
  Mix_PlayMusic(currentMusic, -1);
  Mix_VolumeMusic(MIX_MAX_VOLUME);
}

void stopMusic() {
  if (currentMusic == nullptr) return;
  Mix_FreeMusic(currentMusic);
  currentMusic = nullptr;
}

bool musicLoaded() { return currentMusic != nullptr; }
