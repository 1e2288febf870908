// sound-demo: plays generated samples and a music loop, from the keyboard of a terminal or in a
// window (and so in a web page), showing there what it plays.
//
//   sound-demo [DIR]                     in the terminal, the sound files of DIR or its own
//   sound-demo --window [DIR]            in a window, played with the console's buttons
//   sound-demo --headless --shot FILE    the window while a sample and the music play, saved as a BMP
//
// Without DIR the demo writes its sound files into a fresh temporary directory first (the files of
// tools/soundgen; in a web page, in the page's memory) and removes it at the end. Terminal keys are
// read one at a time from standard input (raw mode on a terminal; piped input works too, so the
// demo can be scripted):
//   1-4  play a sample at the current pan and volume      m  music on (loops)    s  music off
//   ,/.  pan left / right                                 x  stop all samples    p  what still plays
//   -/+  volume down / up                                 w  wait half a second  q  quit
// Set SDL_AUDIODRIVER=disk (and SDL_DISKAUDIOFILE) to write the mixed output to a file instead.
//
// Window buttons (keys in brackets): A, B, X, Y (Z, X, S, W) play the four samples; the pad's left
// and right (arrows) pan, up and down change the volume; START (Enter) turns the music on and off;
// L (left Shift) stops the samples; SELECT (Tab or Escape) ends. Each sample's waveform is drawn
// with a play head that runs while it plays, and an oscilloscope shows the mix of what plays now.
// In a web page the browser lets sound start only after the first press or tap.
#include <SDL.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "commands/device/InputCommands.h"
#include "commands/gfx2d/FontCommands.h"
#include "commands/gfx2d/PrimitiveCommands.h"
#include "commands/gfx2d/RendererCommands.h"
#include "commands/runtime/FrameCommands.h"
#include "commands/sound/SoundCommands.h"
#include "device/KeyCodes.h"
#include "engine/EngineMain.h"
#include "engine/SoundServices.h"
#include "examples/common/RawTerminal.h"
#include "registry/Services.h"
#include "sound/AudioDevice.h"
#include "tools/soundgen/DemoSounds.h"

namespace {

constexpr int kSampleCount = static_cast<int>(std::size(kDemoSampleFiles));

std::string makeSoundDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "sound-demo-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return "";
  if (writeDemoSounds(pattern)) return pattern;
  std::error_code ignored;
  std::filesystem::remove_all(pattern, ignored);
  return "";
}

int runTerminal(const std::string& directory) {
  createSoundServices();
  if (!audioDevice->opened) std::printf("No sound device: %s (everything below stays silent)\n", SDL_GetError());
  const MixerSpec spec = audioDevice->grantedSpec();
  std::printf("Mixer: %d Hz, format 0x%04x, %d channels, %d-frame buffers (%.1f ms)\n", spec.frequency, spec.format,
              spec.channels, AudioDevice::kBufferFrames,
              spec.frequency > 0 ? 1000.0 * AudioDevice::kBufferFrames / spec.frequency : 0.0);

  for (int slot = 0; slot < kSampleCount; ++slot)
    cmdLoadSound((directory + "/" + kDemoSampleFiles[slot]).c_str(), slot, 0);
  std::printf("Keys: 1-%d samples, ,/. pan, -/+ volume, m music, s stop music, x stop samples, p playing, q quit\n",
              kSampleCount);

  Number pan = 0;
  Number volume = 1;
  std::vector<Number> handles;
  {
    RawTerminal terminal;
    for (int key = std::getchar(); key != EOF && key != 'q'; key = std::getchar()) {
      if (key >= '1' && key < '1' + kSampleCount) {
        const Number handle = cmdPlaySound(key - '1', pan, volume);
        std::printf("sample %c: handle %g\n", key, handle);
        if (handle >= 0) handles.push_back(handle);
      } else if (key == ',' || key == '.') {
        pan = std::clamp(pan + (key == ',' ? -0.5 : 0.5), -1.0, 1.0);
        std::printf("pan %+.1f\n", pan);
      } else if (key == '-' || key == '+') {
        volume = std::clamp(volume + (key == '-' ? -0.25 : 0.25), 0.0, 1.0);
        std::printf("volume %.2f\n", volume);
      } else if (key == 'm') {
        cmdPlayMusic((directory + "/" + kDemoMusicFile).c_str());
        std::printf("music on\n");
      } else if (key == 's') {
        cmdStopMusic();
        std::printf("music off\n");
      } else if (key == 'x') {
        cmdStopSounds();
        std::printf("samples stopped\n");
      } else if (key == 'p') {
        std::erase_if(handles, [](Number handle) { return cmdSoundPlaying(handle) == 0; });
        std::printf("%zu sample(s) playing\n", handles.size());
      } else if (key == 'w') {
        SDL_Delay(500);
      }
      std::fflush(stdout);
    }
  }
  destroySoundServices();
  return 0;
}

// ---- The window ----

// A sound file the demo wrote, read back for drawing: the 44-byte header writeWave writes (PCM,
// 16 bits), then the samples; only the first channel is kept. The files are the demo's own, but
// the reader still checks the header and never reads past the file's end; anything else is an
// empty wave, drawn as a flat line.
struct Wave {
  int rate = 44100;
  std::vector<int16_t> samples;
  double milliseconds() const { return samples.empty() ? 0 : 1000.0 * static_cast<double>(samples.size()) / rate; }
  // The sample at ms milliseconds from the start; 0 outside the wave.
  int16_t at(double ms) const {
    const double index = ms * rate / 1000;
    return index >= 0 && index < static_cast<double>(samples.size()) ? samples[static_cast<size_t>(index)] : 0;
  }
};

Wave readWave(const std::string& path) {
  Wave wave;
  std::ifstream file(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (bytes.size() < 44 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return wave;
  const auto u16 = [&](size_t at) { return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8); };
  const uint32_t channels = u16(22), rate = u16(24) | u16(26) << 16, bits = u16(34);
  if (u16(20) != 1 || bits != 16 || channels == 0 || rate == 0) return wave;
  wave.rate = static_cast<int>(std::min<uint32_t>(rate, 192000));
  for (size_t at = 44; at + 2 * channels <= bytes.size(); at += 2 * channels)
    wave.samples.push_back(static_cast<int16_t>(u16(at)));
  return wave;
}

// Key codes of the console's buttons (docs/keys.md).
constexpr Number kPadUp = KeyCode::kUp, kPadDown = KeyCode::kDown, kPadLeft = KeyCode::kLeft,
                 kPadRight = KeyCode::kRight, kButtonL = KeyCode::kLeftShift, kStart = KeyCode::kEnter,
                 kSelect = KeyCode::kTab;
// The sample each face button plays, and its name on the screen.
constexpr Number kSampleButtons[kSampleCount] = {KeyCode::kZ, KeyCode::kX, KeyCode::kS, KeyCode::kW};
constexpr const char* kSampleButtonNames[kSampleCount] = {"A", "B", "X", "Y"};
constexpr const char* kSampleTitles[kSampleCount] = {"beep 880 Hz", "low 220 Hz", "whoop up", "drop down"};
constexpr Number kPressed = 2;

constexpr int kWaveLeft = 118, kWaveWidth = 194, kRowTop = 40, kRowHeight = 30, kWaveHeight = 22;
constexpr int kScopeTop = 196, kScopeHeight = 40;

double rgb(int r, int g, int b) { return r + 256.0 * g + 65536.0 * b; }

// One press of a sample button: what plays, from when (the handle is -1 without a sound device;
// the demo then shows the sample as if it played).
struct Voice {
  int sample;
  Number handle;
  double start;
};

struct WindowDemo {
  std::string directory;
  Wave waves[kSampleCount];
  Wave music;
  std::vector<Voice> voices;
  bool musicOn = false;
  double musicStart = 0;
  Number pan = 0, volume = 1;

  void load() {
    for (int slot = 0; slot < kSampleCount; ++slot) {
      const std::string path = directory + "/" + kDemoSampleFiles[slot];
      cmdLoadSound(path.c_str(), slot, 0);
      waves[slot] = readWave(path);
    }
    music = readWave(directory + "/" + kDemoMusicFile);
  }
  void play(int sample, double now) { voices.push_back({sample, cmdPlaySound(sample, pan, volume), now}); }
  void toggleMusic(double now) {
    musicOn = !musicOn;
    if (musicOn)
      cmdPlayMusic((directory + "/" + kDemoMusicFile).c_str());
    else
      cmdStopMusic();
    musicStart = now;
  }
  // Forgets the voices that have ended: the mixer says so, or their time is over.
  void update(double now) {
    std::erase_if(voices, [&](const Voice& v) {
      return now - v.start > waves[v.sample].milliseconds() || (v.handle >= 0 && cmdSoundPlaying(v.handle) == 0);
    });
  }
  double musicPosition(double now) const {
    const double length = music.milliseconds();
    return length > 0 ? std::fmod(now - musicStart, length) : 0;
  }
};

// A wave's outline in a box, the part before the play head (when playing) brighter.
void drawWave(const Wave& wave, int left, int top, int width, int height, double head, bool playing) {
  cmdFillRect(left, top, left + width - 1, top + height - 1, rgb(20, 24, 40));
  const double length = wave.milliseconds();
  const int middle = top + height / 2;
  for (int x = 0; x < width; ++x) {
    int peak = 0;
    const size_t from = wave.samples.size() * static_cast<size_t>(x) / static_cast<size_t>(width);
    const size_t to = wave.samples.size() * static_cast<size_t>(x + 1) / static_cast<size_t>(width);
    for (size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(static_cast<int>(wave.samples[i])));
    const int reach = peak * (height / 2 - 1) / 32768;
    const bool played = playing && length > 0 && x * length / width <= head;
    cmdDrawLine(left + x, middle - reach, left + x, middle + reach, played ? rgb(120, 230, 255) : rgb(70, 90, 130));
  }
  if (playing && length > 0) {
    const int x = left + static_cast<int>(head / length * width);
    cmdDrawLine(x, top, x, top + height - 1, rgb(255, 255, 255));
  }
}

// The mix of what plays now, about 15 ms of it, as the speakers get it (volume included).
void drawScope(const WindowDemo& demo, double now) {
  cmdFillRect(0, kScopeTop, 319, kScopeTop + kScopeHeight - 1, rgb(10, 30, 20));
  const int middle = kScopeTop + kScopeHeight / 2;
  cmdDrawLine(0, middle, 319, middle, rgb(30, 70, 50));
  int lastY = middle;
  for (int x = 0; x < 320; ++x) {
    const double offset = x * 15.0 / 320;
    double value = 0;
    for (const Voice& v : demo.voices) value += demo.waves[v.sample].at(now - v.start + offset) * demo.volume;
    if (demo.musicOn) value += demo.music.at(demo.musicPosition(now) + offset);
    const int y = middle - static_cast<int>(std::clamp(value / 32768, -1.0, 1.0) * (kScopeHeight / 2 - 1));
    cmdDrawLine(x == 0 ? 0 : x - 1, lastY, x, y, rgb(80, 255, 140));
    lastY = y;
  }
}

// A bar of value between low and high with a marker, and its label.
void drawBar(const char* label, double value, double low, double high, int top) {
  cmdPrintText(label, 8, top);
  cmdFillRect(kWaveLeft, top + 2, kWaveLeft + kWaveWidth - 1, top + 4, rgb(60, 70, 100));
  const int x = kWaveLeft + static_cast<int>((value - low) / (high - low) * (kWaveWidth - 1));
  cmdFillRect(x - 2, top, x + 2, top + 6, rgb(255, 220, 80));
}

void drawWindow(const WindowDemo& demo, double now) {
  cmdFillRect(0, 0, 319, 239, rgb(12, 14, 28));
  cmdPrintText("Sound demo", 8, 6);
  cmdPrintText(audioDevice != nullptr && audioDevice->opened ? "" : "no sound device: shown, not heard", 100, 6);
  char line[64];
  std::snprintf(line, sizeof line, "pan %+.2f", demo.pan);
  drawBar(line, demo.pan, -1, 1, 18);
  std::snprintf(line, sizeof line, "volume %.2f", demo.volume);
  drawBar(line, demo.volume, 0, 1, 28);
  for (int slot = 0; slot < kSampleCount; ++slot) {
    const int top = kRowTop + slot * kRowHeight;
    double head = 0;
    bool playing = false;
    for (const Voice& v : demo.voices)
      if (v.sample == slot) {
        playing = true;
        head = now - v.start;  // the latest press of this sample
      }
    std::snprintf(line, sizeof line, "%s %s", kSampleButtonNames[slot], kSampleTitles[slot]);
    cmdPrintText(line, 8, top + 8);
    if (playing) cmdFillRect(4, top + 6, 6, top + 14, rgb(120, 230, 255));
    drawWave(demo.waves[slot], kWaveLeft, top, kWaveWidth, kWaveHeight, head, playing);
  }
  const int musicTop = kRowTop + kSampleCount * kRowHeight;
  cmdPrintText("START music", 8, musicTop + 8);
  if (demo.musicOn) cmdFillRect(4, musicTop + 6, 6, musicTop + 14, rgb(120, 230, 255));
  drawWave(demo.music, kWaveLeft, musicTop, kWaveWidth, kWaveHeight, demo.musicPosition(now), demo.musicOn);
  cmdPrintText("pad: pan, volume  L: stop  SELECT: end", 8, kScopeTop - 10);
  drawScope(demo, now);
}

std::string windowDirectory;
bool ownWindowDirectory = false;  // written by the demo, removed at the end
std::string shotPath;             // headless: where the frame goes

void windowMain() {
  WindowDemo demo;
  demo.directory = windowDirectory;
  demo.load();
  cmdLimitFrameRate(50);
  // The shot: the second sample and the music, a moment after they started.
  int shotFrames = shotPath.empty() ? -1 : 12;
  if (shotFrames > 0) {
    demo.play(1, cmdMillis());
    demo.toggleMusic(cmdMillis());
  }
  for (;;) {
    cmdScanKeys();
    const double now = cmdMillis();
    if (cmdKeyEvent(kSelect) == kPressed) break;
    for (int slot = 0; slot < kSampleCount; ++slot)
      if (cmdKeyEvent(kSampleButtons[slot]) == kPressed) demo.play(slot, now);
    if (cmdKeyEvent(kPadLeft) == kPressed) demo.pan = std::max(-1.0, demo.pan - 0.25);
    if (cmdKeyEvent(kPadRight) == kPressed) demo.pan = std::min(1.0, demo.pan + 0.25);
    if (cmdKeyEvent(kPadDown) == kPressed) demo.volume = std::max(0.0, demo.volume - 0.25);
    if (cmdKeyEvent(kPadUp) == kPressed) demo.volume = std::min(1.0, demo.volume + 0.25);
    if (cmdKeyEvent(kStart) == kPressed) demo.toggleMusic(now);
    if (cmdKeyEvent(kButtonL) == kPressed) {
      cmdStopSounds();
      demo.voices.clear();
    }
    demo.update(now);
    drawWindow(demo, now);
    if (shotFrames > 0 && --shotFrames == 0) {
      cmdSaveScreen(shotPath.c_str());
      break;
    }
    cmdPresentFrame();
  }
  cmdStopMusic();
  cmdStopSounds();
  if (ownWindowDirectory) {
    std::error_code ignored;
    std::filesystem::remove_all(windowDirectory, ignored);
  }
}

}  // namespace

void printUsage(FILE* to) {
  std::fprintf(to,
               "usage: sound-demo [DIR]\n"
               "       sound-demo --window [DIR] [engine options]   (sound-demo --window --help lists them)\n"
               "Plays the samples and the music loop of DIR (without it: generated ones) from the keys of\n"
               "the terminal: 1-4 a sample, ,/. pan, -/+ volume, m music, s stop music, x stop samples,\n"
               "p what plays, w wait, q quit. With --window, in a window played with the buttons.\n");
}

int main(int argc, char** argv) {
  bool window = false, headless = false, help = false, mistaken = false;
  const char* directoryArgument = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--window") == 0) window = true;
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) help = true;
    if (std::strcmp(argv[i], "--headless") == 0) headless = true;
    // Start-up changes to the program's folder: name the shot from where we were started.
    if (std::strcmp(argv[i], "--shot") == 0 && i + 1 < argc) {
      shotPath = std::filesystem::absolute(argv[++i]).string();
    } else if (argv[i][0] != '-') {
      if (directoryArgument != nullptr) mistaken = true;
      directoryArgument = argv[i];
    } else if (std::strcmp(argv[i], "--window") != 0 && std::strcmp(argv[i], "--headless") != 0 &&
               std::strcmp(argv[i], "--help") != 0 && std::strcmp(argv[i], "-h") != 0) {
      mistaken = true;  // the engine's options are for the window form, which reads them itself
    }
  }
  if (!window && !headless) {
    // The terminal form answers its own usage: --help on standard output, a mistake on standard
    // error with status 2.
    if (help || mistaken) {
      printUsage(help ? stdout : stderr);
      return help ? 0 : 2;
    }
  }
  if (headless && shotPath.empty() && !help) {
    std::fprintf(stderr, "sound-demo: --headless needs --shot FILE\n");
    return 2;
  }
  if (!window && !headless) {
    const std::string directory = directoryArgument != nullptr ? directoryArgument : makeSoundDirectory();
    if (directory.empty()) {
      std::fprintf(stderr, "sound-demo: cannot write the demo's sound files\n");
      return 1;
    }
    const int status = runTerminal(directory);
    if (directoryArgument == nullptr) {
      std::error_code ignored;
      std::filesystem::remove_all(directory, ignored);
    }
    return status;
  }
  if (directoryArgument != nullptr) {
    // Named from where we were started: start-up changes to the program's folder.
    windowDirectory = std::filesystem::absolute(directoryArgument).string();
  } else if (!help) {
    windowDirectory = makeSoundDirectory();
    ownWindowDirectory = true;
    if (windowDirectory.empty()) {
      std::fprintf(stderr, "sound-demo: cannot write the demo's sound files\n");
      return 1;
    }
  }
  // The engine opens the window with the keyboard and gamepad, or runs headless for --headless.
  return runEngine(argc, argv,
                   {.title = "Sound demo",
                    .gameOptions = "  DIR                   the sound files to play (without it: its own)\n"
                                   "  --window              play in a window (without it: the terminal)\n"
                                   "  --shot FILE.bmp       save the window while sound plays (with --headless)"},
                   windowMain);
}
