// How SDL_mixer is handed a sample's bytes and an open music file: the platform's part of the
// sound service. SDL_mixer 1.2 on the desktop reads SDL streams (sound/host/); the browser's
// SDL_mixer (emscripten's, over Web Audio) keeps its streams on the JavaScript side and decodes
// files by name (sound/web/).
#pragma once

#include <SDL_mixer.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Starts sample on a free channel at volume (0 ... MIX_MAX_VOLUME); the channel, or -1. The desktop's
// mixer keeps the volume with the sample; the browser's has no volume per sample, so there it is the
// channel's.
int playChunk(Mix_Chunk* sample, int volume);

// Decodes a whole sample from memory; null when the mixer refuses it. The bytes may be freed after.
Mix_Chunk* loadChunkFromBytes(const uint8_t* bytes, size_t size);

// A music track being read from its file, as long as it plays.
struct MusicStream {
  Mix_Music* music = nullptr;
  void* source = nullptr;  // the platform's reading state, released by closeMusicStream
};

// Loads music from `file` (positioned at its start; taken over whatever the outcome) named
// `fileName`, decoded as `type`. music is null when the mixer refuses it (SDL_GetError says why).
MusicStream openMusicStream(FILE* file, const char* fileName, Mix_MusicType type);

// Frees the music and releases its reading state.
void closeMusicStream(MusicStream& stream);
