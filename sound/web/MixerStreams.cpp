// emscripten's SDL_mixer: its streams are numbers naming JavaScript objects (SDL's stream macros
// would treat them as pointers), it frees them itself when asked to, and it decodes music from the
// file system by name through the browser's own decoders.
#include "sound/MixerStreams.h"

#include <SDL.h>

int playChunk(Mix_Chunk* sample, int volume) {
  // (Its Mix_VolumeChunk only throws.) The playing sound takes the channel's volume set after the
  // start as well, whether its decoded buffer is ready yet or not.
  const int channel = Mix_PlayChannelTimed(-1, sample, 0, -1);
  if (channel >= 0) Mix_Volume(channel, volume);
  return channel;
}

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
