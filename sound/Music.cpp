// The current music track over SDL_mixer. Music files are read by SDL_mixer itself (WAVE, AIFF,
// MIDI, Ogg Vorbis, FLAC, MP3, tracker modules as its build supports), streaming from the file while
// they play. Before that, the file passes the sound-file gate, with the decoder SDL_mixer would
// pick for its name and first bytes; SDL_mixer then reads the same open file, so what was checked
// is what plays. A file that is missing, refused or rejected is reported on standard output and
// leaves no music current.
#include "sound/Music.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "sound/MixerStreams.h"
#include "sound/SampleFileCheck.h"

namespace {

// The current music and the stream it reads (closed after the music).
MusicStream current;

void reportFailure() {
  std::printf("PLAYMUSIC:\n%s\n", SDL_GetError());
  std::fflush(stdout);
}

// Opens fileName exactly as spelled for reading, only if it is a regular file (a FIFO would block
// the program, a directory reads as nothing). Null, with SDL's error set, otherwise.
FILE* openMusicFile(const char* fileName) {
  const int fd = open(fileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat status;
  if (fd >= 0 && fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags != -1 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
      if (FILE* file = fdopen(fd, "rb")) return file;
  }
  if (fd >= 0) close(fd);
  SDL_SetError("Couldn't open '%s'", fileName);
  return nullptr;
}

}  // namespace

Mix_MusicType mixerMusicType(MusicKind kind) {
  switch (kind) {
    case MusicKind::Wave:
      return MUS_WAV;
    case MusicKind::Ogg:
      return MUS_OGG;
    case MusicKind::Flac:
      return MUS_FLAC;
    case MusicKind::Midi:
      return MUS_MID;
    case MusicKind::Mp3:
      return MUS_MP3;
    case MusicKind::Module:
      return MUS_MOD;
    case MusicKind::None:
      break;
  }
  return MUS_NONE;
}

void playMusic(const char* fileName) {
  stopMusic();
  const char* name = fileName != nullptr ? fileName : "";
  FILE* file = openMusicFile(name);
  if (file == nullptr) return reportFailure();

  SoundFileStream bytes(file);
  const MusicKind kind = musicKindOf(name, bytes);
  if (!musicFileAcceptable(kind, bytes) || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    SDL_SetError("Unsupported or damaged music file '%s'", name);
    return reportFailure();
  }
  current = openMusicStream(file, name, mixerMusicType(kind));
  if (current.music == nullptr) return reportFailure();
  Mix_PlayMusic(current.music, -1);
  Mix_VolumeMusic(MIX_MAX_VOLUME);
}

void stopMusic() { closeMusicStream(current); }

bool musicLoaded() { return current.music != nullptr; }
