// The headless harness: options, the per-frame hook (frame limit) and the frame dumps.
#include "game/host/ReplayHarness.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "device/GpioSource.h"
#include "device/ReplayGpioSource.h"
#include "engine/Startup.h"
#include "gfx2d/host/HeadlessPresenter.h"
#include "runtime/Clock.h"
#include "runtime/RuntimeError.h"

namespace {

// A script larger than this is surely not a script.
constexpr std::streamsize kLargestScript = 16 * 1024 * 1024;
// The virtual clock's step per reading, in microseconds.
constexpr int64_t kClockStep = 100;

// Digits only, with no sign or spaces; null or empty text fails. The 19-digit cap keeps value * 10
// from overflowing, since any 19-digit number is below 10^19. Example: "4294967296" with largest
// UINT32_MAX parses but fails the final check.
bool parseWhole(const char* text, uint64_t largest, uint64_t& value) {
  if (text == nullptr || *text == '\0' || std::strlen(text) > 19) return false;
  value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + static_cast<uint64_t>(*p - '0');
  }
  return value <= largest;
}

// Plays the script and ends the program, through the normal end sequence, once the frame limit
// has been shown.
class HarnessGpioSource final : public GpioSource {
 public:
  HarnessGpioSource(ReplayGpioSource& script, std::optional<uint64_t> limit) : replay(script), maxFrames(limit) {}
  bool open() override { return replay.open(); }
  bool read(uint32_t& word) override { return replay.read(word); }
  // The limit is checked before the script's frame is advanced, so reaching it ends the run
  // without starting another frame. A limit of 0 is still a set optional and ends at the first
  // frame.
  void beginFrame() override {
    if (maxFrames && replay.frame() >= *maxFrames) raiseRuntimeError(kNormalEnd);
    replay.beginFrame();
  }

 private:
  // Held by reference: the script source must outlive this wrapper, which runReplay ensures by
  // keeping both static.
  ReplayGpioSource& replay;
  std::optional<uint64_t> maxFrames;
};

// Writes the lowest byte first; bytes is 2 or 4 for the BMP header fields.
void putLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int n = 0; n < bytes; ++n) out.push_back(static_cast<uint8_t>(value >> (8 * n)));
}

}  // namespace

// Every option takes exactly one value, consumed together with it, so a last option without a
// value is an error. An option given twice keeps its last value. The required and paired checks
// come only after all arguments are read.
std::optional<ReplayOptions> parseReplayOptions(int argc, char** argv, std::string& error) {
  ReplayOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (value == nullptr) {
      error = option + " needs a value";
      return std::nullopt;
    }
    ++i;
    uint64_t number = 0;
    if (option == "--data") {
      options.dataDir = value;
    } else if (option == "--script") {
      options.scriptPath = value;
    } else if (option == "--seed") {
      if (!parseWhole(value, UINT32_MAX, number)) {
        error = "--seed takes a whole number from 0 to 4294967295";
        return std::nullopt;
      }
      options.seed = static_cast<uint32_t>(number);
    } else if (option == "--max-frames") {
      if (!parseWhole(value, UINT64_MAX / 2, number)) {
        error = "--max-frames takes a whole number";
        return std::nullopt;
      }
      options.maxFrames = number;
    } else if (option == "--dump-dir") {
      options.dumpDir = value;
    } else if (option == "--dump-every") {
      if (!parseWhole(value, UINT64_MAX / 2, number) || number == 0) {
        error = "--dump-every takes a whole number from 1 up";
        return std::nullopt;
      }
      options.dumpEvery = number;
    } else {
      error = "unknown option " + option;
      return std::nullopt;
    }
  }
  if (options.dataDir.empty() || options.scriptPath.empty()) {
    error = "--data and --script are required";
    return std::nullopt;
  }
  // dumpEvery 0 can only mean that --dump-every was not given, since the parser rejects 0, so
  // exactly one of the two set is an error.
  if (options.dumpDir.empty() != (options.dumpEvery == 0)) {
    error = "--dump-dir and --dump-every go together";
    return std::nullopt;
  }
  return options;
}

// Writes an uncompressed 24-bit bottom-up BMP. The 4096 limit keeps the sizes within uint32_t:
// 4096 * 3 * 4096 bytes is about 50 MB.
bool writeFrameBmp(const std::string& path, const uint16_t* pixels, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return false;
  // Rows are padded to a multiple of 4 bytes: width 5 gives 15 bytes, padded to 16.
  const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  const uint32_t pixelBytes = rowBytes * static_cast<uint32_t>(height);
  std::vector<uint8_t> out;
  out.reserve(54 + pixelBytes);
  out.push_back('B');
  out.push_back('M');
  // File size, reserved, pixel data offset (14-byte file header plus 40-byte info header), info
  // header size, width, and a positive height, which means bottom-up rows.
  for (uint32_t value : {54 + pixelBytes, 0u, 54u, 40u, static_cast<uint32_t>(width), static_cast<uint32_t>(height)}) {
    putLe(out, value, 4);
  }
  // One plane, 24 bits per pixel.
  putLe(out, 1, 2);
  putLe(out, 24, 2);
  // No compression, the pixel data size, 2835 pixels per metre on both axes, and no palette
  // counts.
  for (uint32_t value : {0u, pixelBytes, 2835u, 2835u, 0u, 0u}) putLe(out, value, 4);
  // The bottom screen row comes first, as a positive BMP height requires.
  for (int32_t y = height - 1; y >= 0; --y) {
    for (int32_t x = 0; x < width; ++x) {
      // RGB565 back to 8 bits a channel, the low bits 0 (as the screen-saving command does).
      const uint16_t p = pixels[static_cast<size_t>(y) * width + x];
      // BMP stores blue, green, red; in RGB565 blue is the low 5 bits and red the top 5. Example:
      // 0xFFFF gives 248, 252, 248.
      out.push_back(static_cast<uint8_t>((p & 0x1F) << 3));
      out.push_back(static_cast<uint8_t>(((p >> 5) & 0x3F) << 2));
      out.push_back(static_cast<uint8_t>((p >> 11) << 3));
    }
    for (uint32_t pad = static_cast<uint32_t>(width) * 3; pad < rowBytes; ++pad) out.push_back(0);
  }
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  // fclose is checked too, because a write that fails only when flushing shows up there.
  return std::fclose(file) == 0 && written;
}

// Every failure before the engine starts returns 2 with a message on stderr.
int runReplay(const ReplayOptions& options, int argc, char** argv, GameMainRoutine gameMain) {
  std::ifstream file(options.scriptPath, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "pairly-replay: cannot read the script %s\n", options.scriptPath.c_str());
    return 2;
  }
  std::string text;
  char chunk[65536];
  // The last read fills less than a chunk and sets the fail state, but its gcount is still above
  // 0, so those bytes are appended too.
  while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
    text.append(chunk, static_cast<size_t>(file.gcount()));
    // The size is checked after each chunk, so no more than 16 MB plus one chunk is held before
    // giving up.
    if (text.size() > static_cast<size_t>(kLargestScript)) {
      std::fprintf(stderr, "pairly-replay: the script %s is larger than 16 MB\n", options.scriptPath.c_str());
      return 2;
    }
  }
  ReplayScript script = parseReplayScript(text);
  if (!script.ok()) {
    std::fprintf(stderr, "pairly-replay: %s: %s\n", options.scriptPath.c_str(), script.error.c_str());
    return 2;
  }

  // Every object below lives until the process ends: the end sequence exits from inside runEngine.
  static VirtualClock clock(kClockStep);
  static ReplayGpioSource replay(std::move(script.steps));
  static HarnessGpioSource source(replay, options.maxFrames);
  static HeadlessPresenter presenter;
  static std::string dumpDir;
  static uint64_t dumpEvery = 0;
  // Relative to where the harness was started, not to the program directory it enters below.
  std::error_code ignored;
  dumpDir = options.dumpDir.empty() ? std::string() : std::filesystem::absolute(options.dumpDir, ignored).string();
  dumpEvery = options.dumpEvery;
  if (dumpEvery != 0) {
    // A capture-less lambda that reaches the statics directly. Frame 0 is never dumped; otherwise
    // every dumpEvery-th frame is written, e.g. with 50 as dumpDir + "/frame-000050.bmp". A failed
    // write is reported, and the replay continues.
    presenter.setFrameCallback([](const uint16_t* pixels, int32_t width, int32_t height, uint64_t) {
      const uint64_t frame = replay.frame();
      if (frame == 0 || frame % dumpEvery != 0) return;
      char name[32];
      std::snprintf(name, sizeof name, "/frame-%06llu.bmp", static_cast<unsigned long long>(frame));
      if (!writeFrameBmp(dumpDir + name, pixels, width, height)) {
        std::fprintf(stderr, "pairly-replay: cannot write %s%s\n", dumpDir.c_str(), name);
      }
    });
  }

  // Relative paths in the game, such as its image directory and settings file, then resolve inside
  // the data directory.
  if (chdir(options.dataDir.c_str()) != 0) {
    std::fprintf(stderr, "pairly-replay: cannot enter the program directory %s: %s\n", options.dataDir.c_str(),
                 std::strerror(errno));
    return 2;
  }
  // The data directory, entered above, stands in for the program's own directory.
  setProgramDirectoryOverride(".");
  // A replay plays no sound: without a choice of the user's, the mixer opens SDL's silent driver
  // instead of the machine's sound card.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // All sources are installed before runEngine, which then runs on the virtual clock, the script
  // and the headless presenter.
  setClockSource(&clock);
  setGpioSource(&source);
  setPresenter(&presenter);
  // Without --seed the engine chooses its own seed.
  if (options.seed) setRandomSeedOverride(*options.seed);
  return runEngine(argc, argv, gameMain);
}
