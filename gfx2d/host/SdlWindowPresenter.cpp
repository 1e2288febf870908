// SdlWindowPresenter. See SdlWindowPresenter.h.
#include "gfx2d/host/SdlWindowPresenter.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/DirectoryUtilities.h"
#include "gfx2d/Primitives.h"
#include "gfx2d/host/X11DisplayHold.h"

namespace {

// Room left for window decorations and desktop panels when choosing the windowed scale.
constexpr int32_t kDecorationAllowance = 64;

bool pathExists(const char* path) {
  struct stat info;
  return stat(path, &info) == 0;
}

// SDL's video started with an X connection of our own held meanwhile (see X11DisplayHold.h), unless
// the user chose a driver other than X11.
bool initVideoHoldingDisplay() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver != nullptr && std::strcmp(driver, "x11") != 0) return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  X11DisplayHold hold;
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// SDL's own driver choice when the user made one. Otherwise X11 on a desktop (DISPLAY set): left to
// itself SDL would fall back to drawing characters in the terminal when the display cannot be
// opened. Without a desktop only the frame-buffer drivers are tried.
bool startVideo() {
  if (std::getenv("SDL_VIDEODRIVER") != nullptr) return initVideoHoldingDisplay();
  const char* display = std::getenv("DISPLAY");
  const bool desktop = display != nullptr && display[0] != '\0';
  static const char* const desktopDrivers[] = {"x11", nullptr};
  static const char* const frameBufferDrivers[] = {"fbcon", "directfb", nullptr};
  for (const char* const* driver = desktop ? desktopDrivers : frameBufferDrivers; *driver != nullptr; ++driver) {
    setenv("SDL_VIDEODRIVER", *driver, 1);
    const bool started = initVideoHoldingDisplay();
    unsetenv("SDL_VIDEODRIVER");
    if (started) return true;
  }
  if (!desktop) SDL_SetError("no graphical display was found");
  return false;
}

}  // namespace

SdlWindowPresenter::SdlWindowPresenter(std::string windowTitle, std::string dataFolderName)
    : title(std::move(windowTitle)), dataName(std::move(dataFolderName)) {}

SdlWindowPresenter::~SdlWindowPresenter() {
  if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int32_t SdlWindowPresenter::chooseScale(int32_t width, int32_t height, int32_t desktopW, int32_t desktopH) {
  if (desktopW <= 0 || desktopH <= 0) return 2;
  int32_t s = 1;
  while (width * (s + 1) <= desktopW && height * (s + 1) <= desktopH - kDecorationAllowance) ++s;
  if (s < 2 && width * 2 <= desktopW && height * 2 <= desktopH) s = 2;
  return s;
}

bool SdlWindowPresenter::open(int32_t width, int32_t height) {
  if (!videoStarted) {
    if (!startVideo()) {
      std::printf(
          "%s: cannot open a window (%s). It needs a desktop session; without one, run it under Xvfb: "
          "xvfb-run -a %s\n",
          program_invocation_short_name, SDL_GetError(), program_invocation_name);
      std::fflush(stdout);
      return false;
    }
    videoStarted = true;
    // Without a display SDL falls back to drawing characters in the terminal; that is no window.
    char driver[32] = "";
    SDL_VideoDriverName(driver, sizeof driver);
    const bool textOnly =
        std::strcmp(driver, "aalib") == 0 || std::strcmp(driver, "caca") == 0 || std::strcmp(driver, "dummy") == 0;
    if (textOnly && std::getenv("SDL_VIDEODRIVER") == nullptr) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      videoStarted = false;
      std::printf(
          "%s: cannot open a window: no graphical display was found. It needs a desktop session; without one, "
          "run it under Xvfb: xvfb-run -a %s\n",
          program_invocation_short_name, program_invocation_name);
      std::fflush(stdout);
      return false;
    }
    // The desktop's size is only reported before the first mode is set.
    if (const SDL_VideoInfo* info = SDL_GetVideoInfo()) {
      desktopWidth = info->current_w;
      desktopHeight = info->current_h;
    }
  }
  frameWidth = width;
  frameHeight = height;
  lastFrame.assign(static_cast<size_t>(width) * height, 0);
  SDL_WM_SetCaption(title.c_str(), title.c_str());
  return setMode();
}

bool SdlWindowPresenter::setMode() {
  factor = isFullscreen ? std::max(1, std::min(desktopWidth / frameWidth, desktopHeight / frameHeight))
                        : chooseScale(frameWidth, frameHeight, desktopWidth, desktopHeight);
  if (isFullscreen && (desktopWidth <= 0 || desktopHeight <= 0)) factor = 2;
  const Uint32 flags = SDL_SWSURFACE | (isFullscreen ? SDL_FULLSCREEN : 0);
  const int w = isFullscreen && desktopWidth > 0 ? desktopWidth : frameWidth * factor;
  const int h = isFullscreen && desktopHeight > 0 ? desktopHeight : frameHeight * factor;
  surface = SDL_SetVideoMode(w, h, 0, flags);
  if (surface == nullptr) {
    std::printf("Cannot open a %d x %d window (%s)\n", w, h, SDL_GetError());
    std::fflush(stdout);
    return false;
  }
  buildColourTable();
  SDL_FillRect(surface, nullptr, 0);
  windowStale = true;
  return true;
}

void SdlWindowPresenter::buildColourTable() {
  colourTable.resize(65536);
  for (uint32_t p = 0; p < 65536; ++p) {
    // Channels widened with their top bits repeated, so white stays white on the desktop.
    const uint8_t r = static_cast<uint8_t>(((p >> 11) << 3) | (p >> 13));
    const uint8_t g = static_cast<uint8_t>((((p >> 5) & 0x3F) << 2) | ((p >> 9) & 3));
    const uint8_t b = static_cast<uint8_t>(((p & 0x1F) << 3) | ((p >> 2) & 7));
    colourTable[p] = SDL_MapRGB(surface->format, r, g, b);
  }
}

void SdlWindowPresenter::show(const uint16_t* pixels, int32_t width, int32_t height) {
  if (width != frameWidth || height != frameHeight) return;
  if (windowStale) {
    std::memcpy(lastFrame.data(), pixels, lastFrame.size() * 2);
    refresh();
    return;
  }
  // Only the rows that differ from the shown frame are scaled and sent: a still picture (a menu
  // waiting for a key) costs one comparison per frame instead of a whole scaled frame.
  int32_t first = -1;
  int32_t last = -1;
  const size_t rowBytes = static_cast<size_t>(width) * 2;
  for (int32_t y = 0; y < height; ++y) {
    const size_t offset = static_cast<size_t>(y) * width;
    if (std::memcmp(lastFrame.data() + offset, pixels + offset, rowBytes) == 0) continue;
    std::memcpy(lastFrame.data() + offset, pixels + offset, rowBytes);
    if (first < 0) first = y;
    last = y;
  }
  if (first >= 0) drawRows(first, last + 1);
}

void SdlWindowPresenter::refresh() {
  if (surface == nullptr) return;
  drawRows(0, frameHeight);
  windowStale = false;
}

void SdlWindowPresenter::drawRows(int32_t firstRow, int32_t endRow) {
  if (surface == nullptr) return;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  const int32_t offsetX = (surface->w - frameWidth * factor) / 2;
  const int32_t offsetY = (surface->h - frameHeight * factor) / 2;
  const int bytes = surface->format->BytesPerPixel;
  for (int32_t y = firstRow; y < endRow; ++y) {
    const uint16_t* source = lastFrame.data() + static_cast<size_t>(y) * frameWidth;
    auto* firstLine = static_cast<uint8_t*>(surface->pixels) +
                      static_cast<ptrdiff_t>(offsetY + y * factor) * surface->pitch + offsetX * bytes;
    if (bytes == 4) {
      auto* d = reinterpret_cast<uint32_t*>(firstLine);
      for (int32_t x = 0; x < frameWidth; ++x)
        for (int32_t k = 0; k < factor; ++k) *d++ = colourTable[source[x]];
    } else if (bytes == 2) {
      auto* d = reinterpret_cast<uint16_t*>(firstLine);
      for (int32_t x = 0; x < frameWidth; ++x)
        for (int32_t k = 0; k < factor; ++k) *d++ = static_cast<uint16_t>(colourTable[source[x]]);
    } else {
      uint8_t* d = firstLine;
      for (int32_t x = 0; x < frameWidth; ++x)
        for (int32_t k = 0; k < factor; ++k, d += bytes) std::memcpy(d, &colourTable[source[x]], bytes);
    }
    for (int32_t k = 1; k < factor; ++k)
      std::memcpy(firstLine + static_cast<ptrdiff_t>(k) * surface->pitch, firstLine,
                  static_cast<size_t>(frameWidth) * factor * bytes);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  // The whole window when everything is drawn (its border in fullscreen included).
  if (firstRow == 0 && endRow == frameHeight) {
    SDL_UpdateRect(surface, 0, 0, 0, 0);
  } else {
    SDL_UpdateRect(surface, offsetX, offsetY + firstRow * factor, static_cast<Uint32>(frameWidth * factor),
                   static_cast<Uint32>((endRow - firstRow) * factor));
  }
}

void SdlWindowPresenter::toggleFullscreen() {
  if (surface == nullptr) return;
  isFullscreen = !isFullscreen;
  if (!setMode()) {
    isFullscreen = !isFullscreen;
    setMode();
  }
  refresh();
}

bool SdlWindowPresenter::startWindowVideo() {
  setenv("SDL_VIDEODRIVER", "x11", 0);
  return initVideoHoldingDisplay();
}

void SdlWindowPresenter::handleWindowEvent(const SDL_Event& event) {
  if (event.type == SDL_VIDEOEXPOSE) refresh();
  if (event.type != SDL_KEYDOWN) return;
  if (event.key.keysym.sym == SDLK_F11) toggleFullscreen();
  if (event.key.keysym.sym == SDLK_F12) saveScreenshot();
}

std::string SdlWindowPresenter::writeScreenshot(const std::string& folder, std::string& tried) const {
  std::string name;
  for (int n = 1; n < 100000; ++n) {
    char file[32];
    std::snprintf(file, sizeof file, "screenshot-%03d.bmp", n);
    name = folder + file;
    if (!pathExists(name.c_str())) break;
  }
  tried = name;
  FILE* file = std::fopen(name.c_str(), "wb");
  if (file == nullptr) return "";
  const bool written = writeBmpPixels(file, lastFrame.data(), frameWidth, frameHeight);
  if (std::fclose(file) != 0 || !written) {
    std::remove(name.c_str());
    return "";
  }
  return name;
}

std::string SdlWindowPresenter::saveScreenshot() {
  // The program's folder first; an installed program's folder is not writable, and then the
  // user's data folder for the program takes the screenshot, as it takes the game's saved data.
  std::string tried;
  std::string saved = writeScreenshot("", tried);
  if (saved.empty() && !dataName.empty()) {
    const std::string folder = makeSaveFolder(dataName, false);
    if (!folder.empty()) saved = writeScreenshot(folder, tried);
  }
  // The messages name the whole path: programs change to their own folder at start-up, so the
  // current folder is rarely the one the player started them from.
  char current[4096];
  const std::string path = !tried.empty() && tried[0] == '/'            ? tried
                           : getcwd(current, sizeof current) != nullptr ? std::string(current) + "/" + tried
                                                                        : tried;
  if (saved.empty()) {
    std::fprintf(stderr, "Screenshot not saved: cannot write %s\n", path.c_str());
    return "";
  }
  std::fprintf(stderr, "Screenshot saved to %s\n", path.c_str());
  return saved;
}
