// Sample files as cmdLoadSound meets them: the header gate, then, for what it lets through,
// SDL_mixer's decoder and SDL's converter on a mixer opened once on the dummy driver. A crash here
// is a sample file that would crash the runtime.
#include <SDL_mixer.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>

#include "sound/SampleFileCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool mixerOpen = [] {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 256) == 0;
  }();
  if (!sampleFileAcceptable(data, size) || !mixerOpen) return 0;
  SDL_RWops* stream = SDL_RWFromConstMem(data, static_cast<int>(size));
  if (stream == nullptr) return 0;
  if (Mix_Chunk* chunk = Mix_LoadWAV_RW(stream, 0)) Mix_FreeChunk(chunk);
  SDL_RWclose(stream);
  return 0;
}
