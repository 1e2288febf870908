// The one music track: loaded by exact file name, looped forever at full volume.
//
// This file owns the current SDL_mixer music; SDL_mixer streams and mixes it on the audio thread.
#pragma once

#include <SDL_mixer.h>

#include "sound/SampleFileCheck.h"

// Replaces the current music with fileName (opened exactly as spelled) and starts it looping at
// full volume. The file must be a regular file that passes the sound-file gate for the decoder
// SDL_mixer would use. On failure prints "PLAYMUSIC:" and SDL's error text as two lines; no music is
// then current.
void playMusic(const char* fileName);

// Stops and frees the current music, if any.
void stopMusic();

// True while a music track is loaded (playing or not).
bool musicLoaded();

// SDL_mixer's decoder type for a kind the music gate names (MUS_NONE for none).
Mix_MusicType mixerMusicType(MusicKind kind);
