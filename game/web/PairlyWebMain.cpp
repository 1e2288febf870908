// pairly in the web browser: the game in the page's canvas, played with the keyboard or a gamepad
// (the desktop's key map, through emscripten's SDL), paced by the browser's clock.
//
// The program directory is packed into the page's data file at /pairly. The record file is kept in
// the browser's IndexedDB (emscripten's IDBFS at /save): read into the program directory before
// the game starts, and written back whole (a copy under a temporary name, then renamed, then one
// IndexedDB transaction) whenever the game has changed it.
//
// URL parameters, for the page's test and for reproducing a game:
//   seed=N        seeds the random generator with N instead of a fresh seed
//   clock=virtual the replay harness's virtual clock (each reading 100 microseconds later)
//   script=TEXT   buttons from a replay script (as pairly-replay reads them) instead of the keys
//   dump=K        keeps every K-th shown frame's RGBA pixels in Module.pairlyDumps[frame]
// The page also counts its frames (Module.pairlyFrames) and keeps the times they were shown
// (Module.pairlyFrameTimes, the last 2000), and names the audio context's state
// (Module.pairlyAudioState()).
#include <SDL.h>
#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "device/GpioSource.h"
#include "device/ReplayGpioSource.h"
#include "device/host/SdlGpioSource.h"
#include "engine/EngineMain.h"
#include "engine/Startup.h"
#include "files/DirectoryUtilities.h"
#include "game/Pairly.h"
#include "gfx2d/web/CanvasPresenter.h"
#include "runtime/Clock.h"

namespace {

constexpr char kProgramDirectory[] = "/pairly";
constexpr char kSaveDirectory[] = "/save";
constexpr char kRecordFile[] = "/pairly/rekord.txt";
constexpr char kSavedRecord[] = "/save/rekord.txt";
// The replay harness's clock step, so virtual time runs as in pairly-replay.
constexpr int64_t kVirtualClockStep = 100;

// The value of a URL parameter, or nothing.
// clang-format off
EM_JS(char*, urlParameter, (const char* name), {
  var value = new URLSearchParams(window.location.search).get(UTF8ToString(name));
  return value === null ? 0 : allocateUTF8(value);
});
// clang-format on

std::optional<std::string> parameter(const char* name) {
  char* value = urlParameter(name);
  if (value == nullptr) return std::nullopt;
  std::string text(value);
  std::free(value);
  return text;
}

// Mounts IndexedDB at /save and waits until what it holds has been read in.
// clang-format off
EM_ASYNC_JS(int, mountSavedFiles, (const char* directory), {
  var path = UTF8ToString(directory);
  try {
    FS.mkdir(path);
    FS.mount(IDBFS, {}, path);
  } catch (e) {
    return 0;
  }
  return await new Promise(function(resolve) {
    FS.syncfs(true, function(error) { resolve(error ? 0 : 1); });
  });
});
// clang-format on

// Writes /save to IndexedDB; a change made while a write runs starts another afterwards.
// clang-format off
EM_JS(void, storeSavedFiles, (), {
  var state = Module.pairlySaving || (Module.pairlySaving = {running: false, again: false, done: 0});
  if (state.running) {
    state.again = true;
    return;
  }
  state.running = true;
  FS.syncfs(false, function(error) {
    state.running = false;
    if (error) console.warn('pairly: the record could not be stored in the browser: ' + error);
    else state.done++;
    if (state.again) {
      state.again = false;
      _pairlyStoreAgain();
    }
  });
});
// clang-format on

// clang-format off
EM_JS(void, setUpPageHooks, (), {
  Module.pairlyFrames = 0;
  Module.pairlyFrameTimes = [];
  Module.pairlyDumps = {};
  Module.pairlyAudioState = function() { return SDL.audioContext ? SDL.audioContext.state : 'none'; };
  Module.pairlyPressed = false;
  var pressed = function() {
    Module.pairlyPressed = true;
    if (typeof SDL != 'undefined' && SDL.audioContext && SDL.audioContext.state == 'suspended') SDL.audioContext.resume();
  };
  document.addEventListener('keydown', pressed, {once: true});
  document.addEventListener('mousedown', pressed, {once: true});
});
// clang-format on

// clang-format off
EM_JS(void, noteFrame, (double frame, const uint8_t* rgba, int bytes, int dumpEvery), {
  // Browsers let a page's sound start only after the user has pressed something; some (a headless
  // one, or one that counts a scripted navigation as a press) let it run at once. The page holds
  // it until its own first key or mouse press everywhere.
  if (!Module.pairlyAudioHeld && typeof SDL != 'undefined' && SDL.audioContext) {
    Module.pairlyAudioHeld = true;
    if (!Module.pairlyPressed && SDL.audioContext.state != 'suspended') SDL.audioContext.suspend();
  }
  Module.pairlyFrames = frame;
  var times = Module.pairlyFrameTimes;
  times.push(performance.now());
  if (times.length > 2000) times.shift();
  if (dumpEvery > 0 && frame % dumpEvery == 0) Module.pairlyDumps[frame] = HEAPU8.slice(rgba, rgba + bytes);
});
// clang-format on

// Watches the record file and stores each new version of it whole.
class RecordKeeper {
 public:
  void restore() {
    copyFile(kSavedRecord, kRecordFile);
    remember();
  }
  // Called once a frame: a stat of an in-memory file.
  void storeIfChanged() {
    struct stat status {};
    if (stat(kRecordFile, &status) != 0) return;
    if (known && status.st_mtime == mtime && status.st_size == size && status.st_ino == inode) return;
    remember();
    // The files layer's copy replaces the saved record whole or leaves it as it was.
    if (copyFile(kRecordFile, kSavedRecord)) storeSavedFiles();
  }

 private:
  void remember() {
    struct stat status {};
    known = stat(kRecordFile, &status) == 0;
    mtime = status.st_mtime;
    size = status.st_size;
    inode = status.st_ino;
  }
  bool known = false;
  time_t mtime = 0;
  off_t size = 0;
  ino_t inode = 0;
};

RecordKeeper recordKeeper;

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void pairlyStoreAgain() { storeSavedFiles(); }

int main(int argc, char** argv) {
  setUpPageHooks();
  const bool saving = mountSavedFiles(kSaveDirectory) != 0;
  if (!saving) std::fprintf(stderr, "pairly: the browser keeps no files for this page; the record is not kept\n");
  if (saving) recordKeeper.restore();
  setProgramDirectoryOverride(kProgramDirectory);

  // Keyboard listeners and the key state array (emscripten's SDL installs them at start).
  SDL_Init(0);

  static CanvasPresenter canvas;
  static uint64_t dumpEvery = 0;
  static bool yieldEveryFrame = false;
  static ReplayGpioSource* replay = nullptr;
  if (const auto dump = parameter("dump")) dumpEvery = std::strtoull(dump->c_str(), nullptr, 10);

  static VirtualClock virtualClock(kVirtualClockStep);
  if (parameter("clock").value_or("") == "virtual") {
    setClockSource(&virtualClock);
    // Virtual time never waits for the browser; give the page back once a frame all the same.
    yieldEveryFrame = true;
  }
  if (const auto seed = parameter("seed"))
    setRandomSeedOverride(static_cast<uint32_t>(std::strtoul(seed->c_str(), nullptr, 10)));

  static SdlGpioSource keyboardAndGamepad;
  setGpioSource(&keyboardAndGamepad);
  if (const auto text = parameter("script")) {
    ReplayScript script = parseReplayScript(*text);
    if (!script.ok()) {
      std::fprintf(stderr, "pairly: the script parameter: %s\n", script.error.c_str());
      return 2;
    }
    static ReplayGpioSource scripted(std::move(script.steps));
    replay = &scripted;
    setGpioSource(&scripted);
  }

  canvas.setFrameCallback([saving](const uint8_t* rgba, int32_t width, int32_t height, uint64_t shown) {
    // A scripted game counts frames as the replay harness does (frame commands), so dumps match.
    const uint64_t frame = replay != nullptr ? replay->frame() : shown;
    noteFrame(static_cast<double>(frame), rgba, width * height * 4, static_cast<int>(dumpEvery));
    if (saving) recordKeeper.storeIfChanged();
    if (yieldEveryFrame) emscripten_sleep(0);
  });
  setPresenter(&canvas);
  return runEngineBare(argc, argv, kPairlyDescription, gameMain);
}
