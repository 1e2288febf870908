// The browser's process entry (see WebEntry.h).
#include "engine/web/WebEntry.h"

#include <SDL.h>
#include <emscripten.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "device/GpioSource.h"
#include "device/ReplayGpioSource.h"
#include "device/host/SdlGpioSource.h"
#include "engine/Startup.h"
#include "engine/host/EngineOptions.h"
#include "files/DirectoryUtilities.h"
#include "gfx2d/web/CanvasPresenter.h"
#include "runtime/Clock.h"

namespace {

constexpr char kProgramDirectory[] = "/game";
constexpr char kSaveDirectory[] = "/save";

// The page's URL parameters as name, value, name, value, ... joined by NUL characters.
// clang-format off
EM_JS(char*, pageParameters, (), {
  var nul = String.fromCharCode(0);
  var text = "";
  new URLSearchParams(window.location.search).forEach(function(value, name) {
    text += name.split(nul).join("") + nul + value.split(nul).join("") + nul;
  });
  var bytes = lengthBytesUTF8(text) + 1;
  var buffer = _malloc(bytes);
  stringToUTF8(text, buffer, bytes);
  return buffer;
});
// clang-format on

std::vector<std::pair<std::string, std::string>> readPageParameters() {
  char* text = pageParameters();
  std::vector<std::pair<std::string, std::string>> parameters;
  // stringToUTF8 writes the NULs through; the text ends with two of them.
  const char* p = text;
  while (*p != '\0') {
    std::string name = p;
    p += name.size() + 1;
    std::string value = p;
    p += value.size() + 1;
    parameters.emplace_back(std::move(name), std::move(value));
  }
  std::free(text);
  return parameters;
}

// Mounts IndexedDB at `directory` and waits until what it holds has been read in; 0 when the
// browser keeps no files for the page.
// clang-format off
EM_ASYNC_JS(int, mountSavedFiles, (const char* directory), {
  var path = UTF8ToString(directory);
  try {
    if (typeof indexedDB == 'undefined' || !indexedDB) return 0;
    FS.mkdir(path);
    FS.mount(IDBFS, {}, path);
    return await new Promise(function(resolve) {
      try {
        FS.syncfs(true, function(error) { resolve(error ? 0 : 1); });
      } catch (e) {
        resolve(0);
      }
    });
  } catch (e) {
    return 0;
  }
});
// clang-format on

// Writes the save folder to IndexedDB; a change made while a write runs starts another afterwards.
// clang-format off
EM_JS(void, storeSavedFiles, (), {
  var state = Module.engine.saving;
  if (state.running) {
    state.again = true;
    return;
  }
  state.running = true;
  FS.syncfs(false, function(error) {
    state.running = false;
    if (error) console.warn('the saved files could not be stored in the browser: ' + error);
    else state.done++;
    if (state.again) {
      state.again = false;
      _engineStoreAgain();
    }
  });
});
// clang-format on

// Sets up Module.engine, tells the page whether files are kept, and hides gamepads from
// emscripten's SDL: the page reads them itself, every frame.
// clang-format off
EM_JS(void, setUpPage, (int keeping), {
  Module.engine = {
    frames: 0,
    frameTimes: [],
    dumps: {},
    saving: {running: false, again: false, done: 0},
    keeping: !!keeping,
    pressed: false,
    audioState: function() { return SDL.audioContext ? SDL.audioContext.state : 'none'; }
  };
  if (typeof SDL != 'undefined') SDL.getGamepads = function() { return []; };
  var pressed = function() {
    Module.engine.pressed = true;
    if (typeof SDL != 'undefined' && SDL.audioContext && SDL.audioContext.state == 'suspended') SDL.audioContext.resume();
  };
  ['keydown', 'mousedown', 'pointerdown', 'touchend'].forEach(function(type) {
    document.addEventListener(type, pressed, {once: true, capture: true});
  });
  if (Module.onGameStarted) Module.onGameStarted({keeping: !!keeping});
});
// clang-format on

// clang-format off
EM_JS(void, noteFrame, (double frame, const uint8_t* rgba, int bytes, int dumpEvery), {
  // Browsers let a page's sound start only after the user has pressed something; some (a headless
  // one, or one that counts a scripted navigation as a press) let it run at once. The page holds
  // it until its own first press everywhere.
  var engine = Module.engine;
  if (!engine.audioHeld && typeof SDL != 'undefined' && SDL.audioContext) {
    engine.audioHeld = true;
    if (!engine.pressed && SDL.audioContext.state != 'suspended') SDL.audioContext.suspend();
  }
  engine.frames = frame;
  var times = engine.frameTimes;
  times.push(performance.now());
  if (times.length > 2000) times.shift();
  if (dumpEvery > 0 && frame % dumpEvery == 0) engine.dumps[frame] = HEAPU8.slice(rgba, rgba + bytes);
});
// clang-format on

// The page's own controls (touch and gamepads), read by the page's script: the pad direction
// (dx + 1 and dy + 1 in bits 0-1 and 2-3) and the buttons A, B, X, Y, L, R, START, SELECT from bit 4.
// A press shorter than a frame is still seen by one frame.
// clang-format off
EM_JS(int, pageControlsWord, (), {
  return Module.pageControls ? Module.pageControls.word() : 5;
});
EM_JS(void, pageControlsBeginFrame, (), {
  if (Module.pageControls) Module.pageControls.beginFrame();
});
// clang-format on

constexpr uint32_t kPageButtons[] = {kGpioA, kGpioB, kGpioX, kGpioY, kGpioL, kGpioR, kGpioStart, kGpioSelect};
constexpr uint32_t kDirectionBits = 0xFF;

// The keyboard (through emscripten's SDL) and the page's controls together.
class PageGpioSource final : public GpioSource {
 public:
  bool open() override { return keyboard.open(); }
  void close() override { keyboard.close(); }
  bool read(uint32_t& word) override {
    uint32_t keys = 0;
    if (!keyboard.read(keys)) keys = 0;
    const int page = pageControlsWord();
    uint32_t buttons = 0;
    for (size_t n = 0; n < std::size(kPageButtons); ++n) {
      if ((page >> (4 + n)) & 1) buttons |= kPageButtons[n];
    }
    const int dx = (page & 3) - 1;
    const int dy = ((page >> 2) & 3) - 1;
    // The keyboard's own direction wins when both are used at once.
    if ((keys & kDirectionBits) == 0) buttons |= directionBit(dx, dy);
    word = keys | buttons;
    return true;
  }
  void beginFrame() override {
    keyboard.beginFrame();
    pageControlsBeginFrame();
  }

 private:
  SdlGpioSource keyboard;
};

// Watches the kept files and stores each new version of one whole.
class KeptFiles {
 public:
  explicit KeptFiles(const std::vector<const char*>& names) {
    for (const char* name : names)
      files.push_back({std::string(kProgramDirectory) + "/" + name, std::string(kSaveDirectory) + "/" + name});
  }
  void restore() {
    for (File& file : files) {
      copyFile(file.saved.c_str(), file.live.c_str());
      remember(file);
    }
  }
  // Called once a frame: a stat of each in-memory file.
  void storeIfChanged() {
    bool stored = false;
    for (File& file : files) {
      struct stat status {};
      if (stat(file.live.c_str(), &status) != 0) continue;
      if (file.known && status.st_mtime == file.mtime && status.st_size == file.size && status.st_ino == file.inode)
        continue;
      remember(file);
      // The files layer's copy replaces the saved file whole or leaves it as it was.
      stored = copyFile(file.live.c_str(), file.saved.c_str()) || stored;
    }
    if (stored) storeSavedFiles();
  }

 private:
  struct File {
    std::string live;
    std::string saved;
    bool known = false;
    time_t mtime = 0;
    off_t size = 0;
    ino_t inode = 0;
  };
  static void remember(File& file) {
    struct stat status {};
    file.known = stat(file.live.c_str(), &status) == 0;
    file.mtime = status.st_mtime;
    file.size = status.st_size;
    file.inode = status.st_ino;
  }
  std::vector<File> files;
};

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void engineStoreAgain() { storeSavedFiles(); }

int runWebEngine(int argc, char** argv, const GameDescription& description, GameMainRoutine gameMain,
                 const WebGame& game) {
  std::string error;
  const auto options = parsePageOptions(readPageParameters(), error);
  if (!options) {
    std::fprintf(stderr, "the page's address: %s\n", error.c_str());
    return 2;
  }
  // Give the page back once before anything starts: main returns to the browser here (the browser's
  // program exit at that point is not the game's end), so every later exit is the game's own and
  // the page shows its end screen for it.
  emscripten_sleep(0);
  // Every object below lives until the page ends: the end sequence exits from inside start-up.
  static KeptFiles kept(game.keptFiles);
  const bool keeping = !game.keptFiles.empty() && mountSavedFiles(kSaveDirectory) != 0;
  if (keeping) kept.restore();
  setProgramDirectoryOverride(kProgramDirectory);

  // Keyboard listeners and the key state array (emscripten's SDL installs them at start).
  SDL_Init(0);
  setUpPage(game.keptFiles.empty() || keeping ? 1 : 0);

  static CanvasPresenter canvas;
  static uint64_t dumpEvery = options->engine.dumpEvery;
  static bool yieldEveryFrame = false;
  static ReplayGpioSource* replay = nullptr;

  static VirtualClock virtualClock(kVirtualClockStepMicros);
  if (options->virtualClock) {
    setClockSource(&virtualClock);
    // Virtual time never waits for the browser; give the page back once a frame all the same.
    yieldEveryFrame = true;
  }
  if (options->engine.seed) setRandomSeedOverride(*options->engine.seed);

  static PageGpioSource keysAndPage;
  setGpioSource(&keysAndPage);
  if (!options->scriptText.empty()) {
    ReplayScript script = parseReplayScript(options->scriptText);
    if (!script.ok()) {
      std::fprintf(stderr, "the page's script: %s\n", script.error.c_str());
      return 2;
    }
    static ReplayGpioSource scripted(std::move(script.steps));
    replay = &scripted;
    setGpioSource(&scripted);
  }

  canvas.setFrameCallback([keeping](const uint8_t* rgba, int32_t width, int32_t height, uint64_t shown) {
    // A scripted game counts frames as the replay harness does (frame commands), so dumps match.
    const uint64_t frame = replay != nullptr ? replay->frame() : shown;
    noteFrame(static_cast<double>(frame), rgba, width * height * 4, static_cast<int>(dumpEvery));
    if (keeping) kept.storeIfChanged();
    if (yieldEveryFrame) emscripten_sleep(0);
  });
  setPresenter(&canvas);
  return runEngineBare(argc, argv, description, gameMain);
}

int runEngine(int argc, char** argv, const GameDescription& description, GameMainRoutine gameMain) {
  return runWebEngine(argc, argv, description, gameMain, WebGame{});
}
