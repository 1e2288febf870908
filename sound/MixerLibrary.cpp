// MixerLibrary. See MixerLibrary.h.
#include "sound/MixerLibrary.h"

#include <dlfcn.h>

#include <cstdio>

namespace {

// The run-time name of the library first, then the development link for unusual installations.
constexpr const char* kLibraryNames[] = {"libSDL_mixer-1.2.so.0", "libSDL_mixer.so"};

// Only the first missing name is kept, so the report names one symbol even when several are
// absent.
template <typename Function>
void resolve(void* library, const char* name, Function& function, const char*& missing) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  if (function == nullptr && missing == nullptr) missing = name;
}

}  // namespace

// state is 0 before the first call, -1 after a failure and 1 after success, so later calls return
// the cached result without printing again.
bool MixerLibrary::load() {
  if (state != 0) return state > 0;
  // The state is set to failed before any attempt, so every early return below leaves it at
  // failed.
  state = -1;
  void* library = nullptr;
  for (const char* name : kLibraryNames) {
    // RTLD_NOW resolves the library's own symbols at load time; RTLD_LOCAL keeps them out of the
    // global namespace.
    library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (library != nullptr) break;
  }
  if (library == nullptr) {
    std::fprintf(stderr,
                 "Sound is off: the SDL_mixer library could not be loaded (%s). Install it (Debian: "
                 "libsdl-mixer1.2) to hear sound.\n",
                 dlerror());
    return false;
  }
  // Every name is looked up even after one is missing, and the first missing name is the one
  // reported.
  const char* missing = nullptr;
  resolve(library, "Mix_OpenAudio", openAudio, missing);
  resolve(library, "Mix_AllocateChannels", allocateChannels, missing);
  resolve(library, "Mix_CloseAudio", closeAudio, missing);
  resolve(library, "Mix_QuerySpec", querySpec, missing);
  resolve(library, "Mix_LoadWAV_RW", loadWavRw, missing);
  resolve(library, "Mix_FreeChunk", freeChunk, missing);
  resolve(library, "Mix_VolumeChunk", volumeChunk, missing);
  resolve(library, "Mix_PlayChannelTimed", playChannelTimed, missing);
  resolve(library, "Mix_SetPanning", setPanning, missing);
  resolve(library, "Mix_Playing", playing, missing);
  resolve(library, "Mix_HaltChannel", haltChannel, missing);
  resolve(library, "Mix_LoadMUSType_RW", loadMusicTypeRw, missing);
  resolve(library, "Mix_PlayMusic", playMusic, missing);
  resolve(library, "Mix_VolumeMusic", volumeMusic, missing);
  resolve(library, "Mix_FreeMusic", freeMusic, missing);
  if (missing != nullptr) {
    std::fprintf(stderr, "Sound is off: the SDL_mixer library lacks %s.\n", missing);
    return false;
  }
  // The library stays loaded for the rest of the process.
  state = 1;
  return true;
}

// A function-local static is built on first use, so load runs only when a caller asks for it.
MixerLibrary& mixerLibrary() {
  static MixerLibrary instance;
  return instance;
}
