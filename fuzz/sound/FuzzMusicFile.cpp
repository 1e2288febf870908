// Music files as cmdPlayMusic meets them: the decoder SDL_mixer would pick for a file without an
// extension, the music gate, then, for what it lets through, SDL_mixer's music loader on a mixer
// opened once on the dummy driver. A crash or leak here is a music file that would harm the
// runtime. MIDI files are only gated: SDL_mixer's MIDI loader keeps an unreachable copy of every
// file it loads, valid or not, which the leak check would report on the first one.
#include <SDL_mixer.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>

#include "sound/Music.h"
#include "sound/SampleFileCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool mixerOpen = [] {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 256) == 0;
  }();
  SoundFileMemory file(data, size);
  const MusicKind kind = musicKindOf("music", file);
  if (!musicFileAcceptable(kind, file) || !mixerOpen || kind == MusicKind::Midi) return 0;
  SDL_RWops* stream = SDL_RWFromConstMem(data, static_cast<int>(size));
  if (stream == nullptr) return 0;
  if (Mix_Music* music = Mix_LoadMUSType_RW(stream, mixerMusicType(kind), 0)) Mix_FreeMusic(music);
  SDL_RWclose(stream);
  return 0;
}
