// The sound, music and movie commands of the game's language: thin conversions of the game's
// arguments onto SoundSlots and Music. They own nothing and never raise a runtime error.
#pragma once

#include "runtime/Number.h"
#include "runtime/RuntimeString.h"

// Loads a sample file into slot (128 or more means 127; a negative slot loads nothing). The old
// sample is freed first, so a failed load leaves the slot empty. The third argument is unused.
void cmdLoadSound(const RuntimeString& fileName, Number slot, Number unused);

// Plays the slot's sample once at pan (-1 left ... 1 right) and volume (0 ... 1). Returns the handle
// slot x 256 + channel, or -1 when nothing started (empty or negative slot, no free channel).
Number cmdPlaySound(Number slot, Number pan, Number volume);

// 1 while the channel of handle is still playing, 0 otherwise (always 0 for a negative handle).
Number cmdSoundPlaying(Number handle);

// Stops every playing sample.
void cmdStopSounds();

// Replaces the music with fileName (exact name) and loops it at full volume; a file that does not
// load prints "PLAYMUSIC:" and the library's error, and leaves no music playing.
void cmdPlayMusic(const RuntimeString& fileName);

// Stops and frees the music.
void cmdStopMusic();

// Movies are not available here; these print a notice.
void cmdPlayMovie(const RuntimeString& fileName);
void cmdLoopMovie(const RuntimeString& fileName);
// Prints the movie notice and answers 0.
Number cmdMovieQuery();
