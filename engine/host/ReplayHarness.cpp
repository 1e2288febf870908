// The desktop's engine options and the devices they install (see ReplayHarness.h).
#include "engine/host/ReplayHarness.h"

#include <SDL.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "device/GpioSource.h"
#include "device/ReplayGpioSource.h"
#include "device/host/SdlGpioSource.h"
#include "engine/Startup.h"
#include "gfx2d/Primitives.h"
#include "gfx2d/host/HeadlessPresenter.h"
#include "gfx2d/host/SdlWindowPresenter.h"
#include "runtime/Clock.h"
#include "runtime/RuntimeError.h"

namespace {

// A script larger than this is surely not a script.
constexpr std::streamsize kLargestScript = 16 * 1024 * 1024;

// The name the program was started under, for its messages.
std::string programName(int argc, char** argv) {
  if (argc < 1 || argv[0] == nullptr || argv[0][0] == '\0') return "game";
  return std::filesystem::path(argv[0]).filename().string();
}

// Counts frames for the frame limit and the dumps, and ends the program, through the normal end
// sequence, once the frame limit has been shown. Everything else goes to the source it wraps.
class FrameCountingSource final : public GpioSource {
 public:
  FrameCountingSource(GpioSource& wrapped, std::optional<uint64_t> limit) : inner(wrapped), maxFrames(limit) {}
  bool open() override { return inner.open(); }
  bool read(uint32_t& word) override { return inner.read(word); }
  void close() override { inner.close(); }
  void beginFrame() override {
    if (maxFrames && frames >= *maxFrames) raiseRuntimeError(kNormalEnd);
    inner.beginFrame();
    ++frames;
  }
  // Frames begun so far (frame 0 is the one before the first frame command).
  uint64_t frame() const { return frames; }

 private:
  GpioSource& inner;
  std::optional<uint64_t> maxFrames;
  uint64_t frames = 0;
};

// Exit status of a run whose options cannot be used: a mistaken value, a script that cannot be
// read, a dump folder or frame that cannot be written.
constexpr int kUnusableOption = 2;

// Saves every K-th frame (counted by frame commands) before the presenter it wraps shows it. A
// frame that cannot be saved ends the run through the end sequence with kUnusableOption: a replay
// whose frames are missing has not done what it was asked.
class DumpingPresenter final : public Presenter {
 public:
  DumpingPresenter(Presenter& wrapped, const FrameCountingSource& counter, std::string folder, uint64_t every)
      : inner(wrapped), frames(counter), dumpDir(std::move(folder)), dumpEvery(every) {}
  bool open(int32_t width, int32_t height) override { return inner.open(width, height); }
  void show(const uint16_t* pixels, int32_t width, int32_t height) override {
    const uint64_t frame = frames.frame();
    if (frame != 0 && frame % dumpEvery == 0) {
      char name[32];
      std::snprintf(name, sizeof name, "/frame-%06llu.bmp", static_cast<unsigned long long>(frame));
      errno = 0;
      if (!writeFrameBmp(dumpDir + name, pixels, width, height)) {
        const int reason = errno;
        std::fprintf(stderr, "%s: cannot write %s%s: %s\n", program_invocation_short_name, dumpDir.c_str(), name,
                     reason != 0 ? std::strerror(reason) : "the frame has no size that can be saved");
        endProgramWithStatus(kUnusableOption);
      }
    }
    inner.show(pixels, width, height);
  }

 private:
  Presenter& inner;
  const FrameCountingSource& frames;
  std::string dumpDir;
  uint64_t dumpEvery;
};

// Reads and parses a replay script; false with a line on standard error when it cannot be used.
bool loadScript(const std::string& name, const std::string& path, std::vector<ReplayStep>& steps) {
  // A folder opens as a stream that reads nothing, which would pass for an empty script.
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) {
    std::fprintf(stderr, "%s: the script %s is a folder, not a file\n", name.c_str(), path.c_str());
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "%s: cannot read the script %s\n", name.c_str(), path.c_str());
    return false;
  }
  std::string text;
  char chunk[65536];
  while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
    text.append(chunk, static_cast<size_t>(file.gcount()));
    if (text.size() > static_cast<size_t>(kLargestScript)) {
      std::fprintf(stderr, "%s: the script %s is larger than 16 MB\n", name.c_str(), path.c_str());
      return false;
    }
  }
  ReplayScript script = parseReplayScript(text);
  if (!script.ok()) {
    std::fprintf(stderr, "%s: %s: %s\n", name.c_str(), path.c_str(), script.error.c_str());
    return false;
  }
  steps = std::move(script.steps);
  return true;
}

// Makes the dump folder (and the folders above it) where it is missing; false with a line on
// standard error when it cannot be made or written into.
bool prepareDumpFolder(const std::string& name, const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!error && !std::filesystem::is_directory(folder, error)) error = std::make_error_code(std::errc::not_a_directory);
  if (!error && access(folder.c_str(), W_OK | X_OK) != 0) error = std::error_code(errno, std::generic_category());
  if (!error) return true;
  std::fprintf(stderr, "%s: cannot write frames to %s: %s\n", name.c_str(), folder.c_str(), error.message().c_str());
  return false;
}

}  // namespace

bool writeFrameBmp(const std::string& path, const uint16_t* pixels, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return false;
  const std::vector<uint8_t> out = encodeBmpPixels(pixels, width, height);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  return std::fclose(file) == 0 && written;
}

int runWithOptions(const EngineOptions& options, int argc, char** argv, const GameDescription& description,
                   GameMainRoutine gameMain) {
  const std::string name = programName(argc, argv);
  // Every object below lives until the process ends: the end sequence exits from inside start-up.
  static std::vector<ReplayStep> steps;
  if (!options.scriptPath.empty() && !loadScript(name, options.scriptPath, steps)) return kUnusableOption;
  // Relative to where the program was started, not to the program folder start-up enters.
  std::error_code ignored;
  const std::string dumpDir =
      options.dumpEvery != 0 ? std::filesystem::absolute(options.dumpDir, ignored).string() : std::string();
  if (options.dumpEvery != 0 && !prepareDumpFolder(name, dumpDir)) return kUnusableOption;

  static Presenter* shownOn = nullptr;
  static GpioSource* buttons = nullptr;
  if (options.headless) {
    static HeadlessPresenter nobody;
    static NoGpioSource none;
    shownOn = &nobody;
    buttons = &none;
  } else {
    if (!SdlWindowPresenter::startWindowVideo()) {
      std::fprintf(stderr,
                   "%s: there is no display to open the window on (%s).\n"
                   "Start it from a desktop session, or without one under a virtual display:\n"
                   "  xvfb-run -a %s\n"
                   "or without any window: %s --headless [--replay SCRIPT]\n",
                   name.c_str(), SDL_GetError(), argv[0], argv[0]);
      return 1;
    }
    // Screenshots that the program's folder cannot take go to the user's data folder named after
    // the program, beside its saved data.
    static SdlWindowPresenter window(description.windowCaption != nullptr ? description.windowCaption
                                     : description.title != nullptr       ? description.title
                                                                          : "",
                                     name);
    static SdlGpioSource keyboardAndGamepad;
    keyboardAndGamepad.setEventHandler([](const SDL_Event& event) { window.handleWindowEvent(event); });
    shownOn = &window;
    buttons = &keyboardAndGamepad;
  }
  if (!options.scriptPath.empty()) {
    // A replay reads its buttons from the script and runs in virtual time, however it is shown.
    static ReplayGpioSource replay(std::move(steps));
    static VirtualClock clock(kVirtualClockStepMicros);
    buttons = &replay;
    setClockSource(&clock);
  }
  static FrameCountingSource counted(*buttons, options.maxFrames);
  setGpioSource(&counted);
  if (options.dumpEvery != 0) {
    static DumpingPresenter dumping(*shownOn, counted, dumpDir, options.dumpEvery);
    shownOn = &dumping;
  }
  setPresenter(shownOn);

  if (!options.dataDir.empty()) {
    if (chdir(options.dataDir.c_str()) != 0) {
      std::fprintf(stderr, "%s: cannot enter the program directory %s: %s\n", name.c_str(), options.dataDir.c_str(),
                   std::strerror(errno));
      return kUnusableOption;
    }
    // The data directory, entered above, stands in for the program's own directory.
    setProgramDirectoryOverride(".");
  }
  // A headless run plays no sound: without a choice of the user's, the mixer opens SDL's silent
  // driver instead of the machine's sound card.
  if (options.headless) setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (options.seed) setRandomSeedOverride(*options.seed);
  return runEngineBare(argc, argv, description, gameMain);
}

int runReplayHarness(int argc, char** argv, const GameDescription& description, GameMainRoutine gameMain) {
  std::string error;
  const auto options = parseEngineOptions(argc, argv, OptionForm::kHarnessOnly, error);
  if (!options || options->help) {
    const std::string name = programName(argc, argv);
    if (options) {
      printEngineUsage(stdout, name, OptionForm::kHarnessOnly, description);
      return 0;
    }
    std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
    printEngineUsage(stderr, name, OptionForm::kHarnessOnly, description);
    return kUnusableOption;
  }
  return runWithOptions(*options, argc, argv, description, gameMain);
}
