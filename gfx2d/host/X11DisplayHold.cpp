// X11DisplayHold. See X11DisplayHold.h.
#include "gfx2d/host/X11DisplayHold.h"

#include <X11/Xlib.h>
#include <time.h>

#include <cerrno>
#include <cstdlib>

X11DisplayHold::X11DisplayHold() {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || name[0] == '\0') return;
  // Up to 20 tries with a 25 ms pause between them give the half second; XOpenDisplay(nullptr)
  // opens the same $DISPLAY checked above.
  for (int attempt = 0; attempt < 20; ++attempt) {
    display = XOpenDisplay(nullptr);
    if (display != nullptr) return;
    timespec pause{0, 25 * 1000000L};
    // nanosleep stores the time still left in pause, so a signal resumes the same wait instead of
    // starting it over.
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
  }
}

X11DisplayHold::~X11DisplayHold() {
  if (display != nullptr) XCloseDisplay(static_cast<Display*>(display));
}
