// The keyboard's button word: every key lands on its button, arrows combine into one direction,
// and a tap between two reads still shows in the next key scan.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <initializer_list>
#include <vector>

#include "device/InputDevice.h"
#include "device/KeyCodes.h"
#include "device/KeyScan.h"
#include "device/host/SdlGpioSource.h"
#include "runtime/Clock.h"

namespace {

uint32_t wordFor(std::initializer_list<SDLKey> keys) {
  std::vector<uint8_t> state(SDLK_LAST, 0);
  for (SDLKey key : keys) state[key] = 1;
  return SdlGpioSource::wordFromKeys(state.data(), static_cast<int>(state.size()));
}

TEST(SdlKeyboard, ArrowsGiveOneDirectionBit) {
  const struct {
    std::initializer_list<SDLKey> keys;
    uint32_t word;
  } cases[] = {
      {{}, 0},
      {{SDLK_UP}, kGpioUp},
      {{SDLK_UP, SDLK_LEFT}, kGpioUpLeft},
      {{SDLK_UP, SDLK_RIGHT}, kGpioUpRight},
      {{SDLK_DOWN, SDLK_LEFT}, kGpioDownLeft},
      {{SDLK_DOWN, SDLK_RIGHT}, kGpioDownRight},
      {{SDLK_LEFT, SDLK_RIGHT}, 0},
      {{SDLK_UP, SDLK_DOWN, SDLK_RIGHT}, kGpioRight},
  };
  for (const auto& c : cases) EXPECT_EQ(wordFor(c.keys), c.word);
}

TEST(SdlKeyboard, KeysLandOnTheButtonWhoseScanCodeTheyHave) {
  const struct {
    SDLKey key;
    uint32_t bit;
  } cases[] = {{SDLK_z, kGpioA},
               {SDLK_a, kGpioA},
               {SDLK_x, kGpioB},
               {SDLK_d, kGpioB},
               {SDLK_s, kGpioX},
               {SDLK_LCTRL, kGpioX},
               {SDLK_w, kGpioY},
               {SDLK_RETURN, kGpioStart},
               {SDLK_TAB, kGpioSelect},
               {SDLK_ESCAPE, kGpioSelect},
               {SDLK_LSHIFT, kGpioL},
               {SDLK_RSHIFT, kGpioR},
               {SDLK_SPACE, kGpioStickPush},
               {SDLK_PAGEUP, kGpioVolumeDown},
               {SDLK_PAGEDOWN, kGpioVolumeUp}};
  for (const auto& c : cases) EXPECT_EQ(wordFor({c.key}), c.bit) << "key " << c.key;
}

TEST(SdlKeyboard, AShortKeyArrayIsReadOnlyAsFarAsItGoes) {
  std::vector<uint8_t> state(SDLK_a, 1);  // ends before the letters and the arrows
  EXPECT_EQ(SdlGpioSource::wordFromKeys(state.data(), static_cast<int>(state.size())),
            kGpioStart | kGpioSelect | kGpioStickPush);
}

TEST(SdlGpioSource, EveryReadTakesTheEventsQueuedSinceTheLastOne) {
  // Two reads within the same millisecond: the second still sees the event queued between them.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SdlGpioSource source;
  int events = 0;
  source.setEventHandler([&events](const SDL_Event& event) { events += event.type == SDL_USEREVENT; });
  ASSERT_TRUE(source.open());
  uint32_t word = 0;
  for (int round = 1; round <= 3; ++round) {
    ASSERT_TRUE(source.read(word));
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    ASSERT_EQ(SDL_PushEvent(&event), 0);
    ASSERT_TRUE(source.read(word));
    EXPECT_EQ(events, round);
  }
  source.close();
  SDL_Quit();
}

// A keyboard whose keys a test presses. As with SDL, the key array changes the moment a key goes
// down or up, while the events wait in the queue until the source reads them; so a key that goes
// down and up again between two reads is never held in the array the source sees.
class ScriptedKeyboard final : public SdlEventFeed {
 public:
  void press(SDLKey key) {
    keys[key] = 1;
    send(SDL_KEYDOWN, key);
  }
  void release(SDLKey key) {
    keys[key] = 0;
    send(SDL_KEYUP, key);
  }
  // A tap shorter than the time between two reads.
  void tap(SDLKey key) {
    press(key);
    release(key);
  }
  bool pollEvent(SDL_Event& event) override {
    if (queue.empty()) return false;
    event = queue.front();
    queue.pop_front();
    return true;
  }
  const uint8_t* keyState(int* count) override {
    *count = static_cast<int>(keys.size());
    return keys.data();
  }

 private:
  void send(Uint8 type, SDLKey key) {
    SDL_Event event{};
    event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    queue.push_back(event);
  }

  std::vector<uint8_t> keys = std::vector<uint8_t>(SDLK_LAST, 0);
  std::deque<SDL_Event> queue;
};

// The runtime clock as a virtual one for the test's duration.
class VirtualTime : public testing::Test {
 protected:
  VirtualTime() { setClockSource(&clock); }
  ~VirtualTime() override { setClockSource(nullptr); }
  VirtualClock clock{100};
};

using SdlKeyTaps = VirtualTime;

// The game's loop: a key scan, other reads of the frame, then the present, which begins the next
// frame and polls. Taps come at every moment of a frame, one every three frames; each must be seen
// as exactly one press, and as released again before the next.
TEST_F(SdlKeyTaps, TapsShorterThanAFrameEachShowInTheNextScan) {
  ScriptedKeyboard keyboard;
  SdlGpioSource source(keyboard);
  InputDevice device(source);
  device.openGpio();
  KeyScan scan;
  int presses = 0, releases = 0;
  for (int tap = 0; tap < 40; ++tap) {
    SCOPED_TRACE("tap " + std::to_string(tap));
    for (int frame = 0; frame < 3; ++frame) {
      const bool tapNow = frame == 0;
      if (tapNow && tap % 3 == 0) keyboard.tap(SDLK_x);  // before the scan
      scan.scan(device);
      presses += scan.event(KeyCode::kX) == kKeyWentDown;
      releases += scan.event(KeyCode::kX) == kKeyWentUp;
      if (tapNow && tap % 3 == 1) {
        keyboard.tap(SDLK_x);  // after the scan, read by another look at the keys in the same frame
        device.keyDown(KeyCode::kA);
      }
      if (tapNow && tap % 3 == 2) keyboard.tap(SDLK_x);  // after the scan, read by the present's poll
      device.pollForFrame();
    }
  }
  EXPECT_EQ(presses, 40);
  EXPECT_EQ(releases, 40);
}

TEST_F(SdlKeyTaps, ATappedArrowCombinesWithAHeldOneAndEndsTwoFramesLater) {
  ScriptedKeyboard keyboard;
  SdlGpioSource source(keyboard);
  uint32_t word = 0;
  keyboard.tap(SDLK_LEFT);
  ASSERT_TRUE(source.read(word));
  EXPECT_EQ(word, kGpioLeft);
  keyboard.press(SDLK_UP);
  ASSERT_TRUE(source.read(word));
  EXPECT_EQ(word, kGpioUpLeft) << "a tap and a held arrow combine as two held arrows do";
  source.beginFrame();
  source.beginFrame();
  ASSERT_TRUE(source.read(word));
  EXPECT_EQ(word, kGpioUp) << "the tap's latch has ended";
}

// A program that waits on the buttons without presenting frames (no frame ever begins) must still
// see a tapped key let go, or a loop waiting for the release would never end.
TEST_F(SdlKeyTaps, WithoutFramesALatchEndsAfterHalfASecond) {
  ScriptedKeyboard keyboard;
  SdlGpioSource source(keyboard);
  uint32_t word = 0;
  keyboard.tap(SDLK_RETURN);
  ASSERT_TRUE(source.read(word));
  EXPECT_EQ(word, kGpioStart);
  clock.advance(400 * 1000);
  ASSERT_TRUE(source.read(word));
  EXPECT_EQ(word, kGpioStart);
  clock.advance(200 * 1000);
  ASSERT_TRUE(source.read(word));
  EXPECT_EQ(word, 0u);
}

}  // namespace
