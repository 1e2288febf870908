// SDL_mixer 1.2 reads SDL streams over memory and over the open file.
#include "sound/MixerStreams.h"

#include <SDL.h>

int playChunk(Mix_Chunk* sample, int volume) {
  Mix_VolumeChunk(sample, volume);
  return Mix_PlayChannelTimed(-1, sample, 0, -1);
}

Mix_Chunk* loadChunkFromBytes(const uint8_t* bytes, size_t size) {
  // SDL_mixer decodes the whole sample into its own buffer before returning. The stream is closed
  // here rather than by the loader, which forgets to on some of its error paths.
  SDL_RWops* stream = SDL_RWFromConstMem(bytes, static_cast<int>(size));
  if (stream == nullptr) return nullptr;
  Mix_Chunk* chunk = Mix_LoadWAV_RW(stream, 0);
  SDL_RWclose(stream);
  return chunk;
}

MusicStream openMusicStream(FILE* file, const char*, Mix_MusicType type) {
  SDL_RWops* stream = SDL_RWFromFP(file, 1);
  if (stream == nullptr) {
    std::fclose(file);
    return {};
  }
  // The stream stays ours (closed exactly once, here or in closeMusicStream) rather than
  // SDL_mixer's, whose decoders differ in whether and when they close a stream handed to them.
  Mix_Music* music = Mix_LoadMUSType_RW(stream, type, 0);
  if (music == nullptr) {
    SDL_RWclose(stream);
    return {};
  }
  return {music, stream};
}

void closeMusicStream(MusicStream& stream) {
  if (stream.music != nullptr) Mix_FreeMusic(stream.music);
  if (stream.source != nullptr) SDL_RWclose(static_cast<SDL_RWops*>(stream.source));
  stream = MusicStream{};
}
