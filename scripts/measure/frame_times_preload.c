/* A preloaded probe for scripts/measure-idle: records when each frame's input poll happens.
 *
 * The game polls the window's events at every frame command (and, within a frame, at most once per
 * millisecond while it reads keys); a still frame is not sent to the display again, so the poll is
 * the one call every frame makes. A poll that follows a pause of 4 ms or more starts a frame: its
 * CLOCK_MONOTONIC time, in nanoseconds, is appended as a line to the file named by
 * FRAME_TIMES_LOG. Nothing else of the program changes. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef int (*PollEvent)(void* event);

int SDL_PollEvent(void* event) {
  static PollEvent real = NULL;
  static int log = -2;
  static long long previous = 0;
  if (real == NULL) real = (PollEvent)dlsym(RTLD_NEXT, "SDL_PollEvent");
  if (log == -2) {
    const char* path = getenv("FRAME_TIMES_LOG");
    log = path != NULL ? open(path, O_WRONLY | O_CREAT | O_APPEND, 0644) : -1;
  }
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long long ns = (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
  if (log >= 0 && ns - previous >= 4000000LL) {
    char line[32];
    const int n = snprintf(line, sizeof line, "%lld\n", ns);
    if (n > 0 && write(log, line, (size_t)n) < 0) log = -1;
  }
  previous = ns;
  return real(event);
}
