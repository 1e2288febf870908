// emscripten's SDL_mixer: its streams are numbers naming JavaScript objects (SDL's stream macros
// would treat them as pointers), it frees them itself when asked to, and it decodes music from the
// file system by name through the browser's own decoders.
#include "sound/MixerStreams.h"

#include <SDL.h>

Mix_Chunk* loadChunkFromBytes(const uint8_t* bytes, size_t size) {
  // The loader copies the bytes before it returns and, told to, releases the stream.
  SDL_RWops* stream = SDL_RWFromConstMem(bytes, static_cast<int>(size));
  return Mix_LoadWAV_RW(stream, 1);
}

MusicStream openMusicStream(FILE* file, const char* fileName, Mix_MusicType) {
  // The file has been checked; the mixer reads it again by name.
  std::fclose(file);
  return {Mix_LoadMUS(fileName), nullptr};
}

void closeMusicStream(MusicStream& stream) {
  if (stream.music != nullptr) Mix_FreeMusic(stream.music);
  stream = MusicStream{};
}
