// The keyboard's button word: every key lands on its button, arrows combine into one direction.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "device/host/SdlGpioSource.h"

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

}  // namespace
