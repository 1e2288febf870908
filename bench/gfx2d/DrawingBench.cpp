// Drawing speed against the peers, case by case: <case>/ours beside <case>/sdl, /sdl_rle,
// /sdlgfx, /pixman and /memcpy or /memset, so each ratio reads off one run. All drawing targets a
// 320 x 240 RGB565 frame; peers draw into their own frame of the same size.
#include <SDL.h>
#include <SDL_rotozoom.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "device/UpperMemory.h"
#include "gfx2d/BitmapFont.h"
#include "gfx2d/DisplayDevice.h"
#include "gfx2d/OpenGLRainbows.h"
#include "gfx2d/Primitives.h"
#include "gfx2d/Screen.h"
#include "gfx2d/SpriteDrawing.h"
#include "runtime/Services.h"

namespace {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;

// The renderer and display, started once for every case.
OpenGLRainbows& display() {
  static OpenGLRainbows* instance = [] {
    renderer = new OpenGLRainbows();
    renderer->initDisplay(nullptr, kWidth, kHeight, 0, 60, 0);
    return renderer;
  }();
  return *instance;
}

enum class Pattern { kOpaque, kDisc, kScattered };

uint16_t patternPixel(Pattern pattern, int32_t x, int32_t y, int32_t w, int32_t h) {
  const uint16_t colour = static_cast<uint16_t>(0x1234 + x * 37 + y * 101);
  const uint16_t opaque = colour == kSpriteKeyColour ? 0x1111 : colour;
  if (pattern == Pattern::kDisc) {
    // A disc covering 70% of the square leaves 30% key pixels in the corners.
    const double dx = x + 0.5 - w / 2.0, dy = y + 0.5 - h / 2.0;
    const double r = std::sqrt(0.7 * w * h / M_PI);
    return dx * dx + dy * dy <= r * r ? opaque : kSpriteKeyColour;
  }
  if (pattern == Pattern::kScattered) {
    const uint32_t hash = static_cast<uint32_t>(x * 73856093) ^ static_cast<uint32_t>(y * 19349663);
    return hash % 10 < 3 ? kSpriteKeyColour : opaque;
  }
  return opaque;
}

Sprite makeSprite(int32_t w, int32_t h, Pattern pattern) {
  display();
  Sprite s;
  s.width = w;
  s.height = h;
  s.pixels = static_cast<uint16_t*>(UpperMalloc(w * h * 2));
  s.rowFlags = static_cast<uint8_t*>(UpperCalloc(h));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint16_t v = patternPixel(pattern, x, y, w, h);
      s.pixels[y * w + x] = v;
      if (v == kSpriteKeyColour) s.rowFlags[y] = s.hasTransparency = 1;
    }
  return s;
}

SDL_Surface* surface565(int32_t w, int32_t h) {
  return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0);
}

SDL_Surface* sdlSprite(int32_t w, int32_t h, Pattern pattern) {
  SDL_Surface* s = surface565(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x] =
          patternPixel(pattern, x, y, w, h);
  return s;
}

struct PixmanFrame {
  std::vector<uint16_t> pixels = std::vector<uint16_t>(kWidth * kHeight, 0);
  pixman_image_t* image =
      pixman_image_create_bits(PIXMAN_r5g6b5, kWidth, kHeight, reinterpret_cast<uint32_t*>(pixels.data()), kWidth * 2);
  ~PixmanFrame() { pixman_image_unref(image); }
};

pixman_image_t* pixmanSprite(int32_t w, int32_t h, std::vector<uint16_t>& storage) {
  storage.resize(static_cast<size_t>(w) * h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) storage[y * w + x] = patternPixel(Pattern::kOpaque, x, y, w, h);
  return pixman_image_create_bits(PIXMAN_r5g6b5, w, h, reinterpret_cast<uint32_t*>(storage.data()), w * 2);
}

// ---- plain 64 x 64 copies at x = 128, 129, 130 ----

void plainOurs(benchmark::State& state) {
  Sprite s = makeSprite(64, 64, Pattern::kOpaque);
  const int32_t x = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    blitSprite(s, x, 80);
    benchmark::ClobberMemory();
  }
  releaseSprite(s);
}

void plainSdl(benchmark::State& state) {
  SDL_Surface* frame = surface565(kWidth, kHeight);
  SDL_Surface* sprite = sdlSprite(64, 64, Pattern::kOpaque);
  SDL_Rect at{static_cast<Sint16>(state.range(0)), 80, 0, 0};
  for (auto _ : state) {
    SDL_Rect d = at;
    SDL_BlitSurface(sprite, nullptr, frame, &d);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(sprite);
  SDL_FreeSurface(frame);
}

void plainPixman(benchmark::State& state) {
  PixmanFrame frame;
  std::vector<uint16_t> storage;
  pixman_image_t* sprite = pixmanSprite(64, 64, storage);
  for (auto _ : state) {
    pixman_image_composite(PIXMAN_OP_SRC, sprite, nullptr, frame.image, 0, 0, 0, 0,
                           static_cast<int16_t>(state.range(0)), 80, 64, 64);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(sprite);
}

void plainMemcpy(benchmark::State& state) {
  std::vector<uint16_t> frame(kWidth * kHeight), sprite(64 * 64, 1);
  const int32_t x = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    for (int32_t y = 0; y < 64; ++y) std::memcpy(&frame[(80 + y) * kWidth + x], &sprite[y * 64], 128);
    benchmark::ClobberMemory();
  }
}

// ---- keyed copies: 30% key pixels, as a disc and scattered ----

void keyedOurs(benchmark::State& state) {
  Sprite s = makeSprite(64, 64, static_cast<Pattern>(state.range(0)));
  for (auto _ : state) {
    blitSprite(s, 129, 80);
    benchmark::ClobberMemory();
  }
  releaseSprite(s);
}

void keyedSdl(benchmark::State& state) {
  SDL_Surface* frame = surface565(kWidth, kHeight);
  SDL_Surface* sprite = sdlSprite(64, 64, static_cast<Pattern>(state.range(0)));
  SDL_SetColorKey(sprite, SDL_SRCCOLORKEY | (state.range(1) != 0 ? SDL_RLEACCEL : 0), kSpriteKeyColour);
  for (auto _ : state) {
    SDL_Rect d{129, 80, 0, 0};
    SDL_BlitSurface(sprite, nullptr, frame, &d);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(sprite);
  SDL_FreeSurface(frame);
}

// ---- 50% blend ----

void blendOurs(benchmark::State& state) {
  Sprite s = makeSprite(64, 64, Pattern::kOpaque);
  for (auto _ : state) {
    setBlendValue(-128);
    blitSprite(s, 129, 80);
    benchmark::ClobberMemory();
  }
  setBlendValue(0);
  releaseSprite(s);
}

void blendSdl(benchmark::State& state) {
  SDL_Surface* frame = surface565(kWidth, kHeight);
  SDL_Surface* sprite = sdlSprite(64, 64, Pattern::kOpaque);
  SDL_SetAlpha(sprite, SDL_SRCALPHA, 128);
  for (auto _ : state) {
    SDL_Rect d{129, 80, 0, 0};
    SDL_BlitSurface(sprite, nullptr, frame, &d);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(sprite);
  SDL_FreeSurface(frame);
}

void blendPixman(benchmark::State& state) {
  PixmanFrame frame;
  std::vector<uint16_t> storage;
  pixman_image_t* sprite = pixmanSprite(64, 64, storage);
  const pixman_color_t half{0, 0, 0, 0x8000};
  pixman_image_t* mask = pixman_image_create_solid_fill(&half);
  for (auto _ : state) {
    pixman_image_composite(PIXMAN_OP_OVER, sprite, mask, frame.image, 0, 0, 0, 0, 129, 80, 64, 64);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(mask);
  pixman_image_unref(sprite);
}

// ---- 44 x 44 stretched to 88 x 88 and to 44 x 44 ----

void stretchOurs(benchmark::State& state) {
  Sprite s = makeSprite(44, 44, Pattern::kOpaque);
  const int32_t side = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    stretchSprite(s, 100, 60, 100 + side, 60 + side);
    benchmark::ClobberMemory();
  }
  releaseSprite(s);
}

void stretchSdl(benchmark::State& state) {
  SDL_Surface* frame = surface565(kWidth, kHeight);
  SDL_Surface* sprite = sdlSprite(44, 44, Pattern::kOpaque);
  const Uint16 side = static_cast<Uint16>(state.range(0));
  for (auto _ : state) {
    SDL_Rect d{100, 60, side, side};
    SDL_SoftStretch(sprite, nullptr, frame, &d);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(sprite);
  SDL_FreeSurface(frame);
}

void stretchPixman(benchmark::State& state) {
  PixmanFrame frame;
  std::vector<uint16_t> storage;
  pixman_image_t* sprite = pixmanSprite(44, 44, storage);
  const int32_t side = static_cast<int32_t>(state.range(0));
  pixman_transform_t scale;
  pixman_transform_init_scale(&scale, pixman_double_to_fixed(44.0 / side), pixman_double_to_fixed(44.0 / side));
  pixman_image_set_transform(sprite, &scale);
  pixman_image_set_filter(sprite, PIXMAN_FILTER_NEAREST, nullptr, 0);
  for (auto _ : state) {
    pixman_image_composite(PIXMAN_OP_SRC, sprite, nullptr, frame.image, 0, 0, 0, 0, 100, 60, side, side);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(sprite);
}

// ---- 64 x 64 rotated by 45 degrees, zoom 1 and 2 ----

void rotateOurs(benchmark::State& state) {
  Sprite s = makeSprite(64, 64, Pattern::kOpaque);
  const float zoom = static_cast<float>(state.range(0));
  for (auto _ : state) {
    drawRotated(s, 120, 80, 45.0f, zoom);
    benchmark::ClobberMemory();
  }
  releaseSprite(s);
}

void rotateSdlGfx(benchmark::State& state) {
  SDL_Surface* frame = surface565(kWidth, kHeight);
  SDL_Surface* sprite = sdlSprite(64, 64, Pattern::kOpaque);
  const double zoom = static_cast<double>(state.range(0));
  for (auto _ : state) {
    SDL_Surface* rotated = rotozoomSurface(sprite, 45.0, zoom, SMOOTHING_OFF);
    SDL_Rect d{static_cast<Sint16>(152 - rotated->w / 2), static_cast<Sint16>(112 - rotated->h / 2), 0, 0};
    SDL_BlitSurface(rotated, nullptr, frame, &d);
    SDL_FreeSurface(rotated);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(sprite);
  SDL_FreeSurface(frame);
}

// ---- 100 x 100 fill ----

void fillOurs(benchmark::State& state) {
  display();
  for (auto _ : state) {
    fillRect(50, 50, 100, 100, 0x1234);
    benchmark::ClobberMemory();
  }
}

void fillSdl(benchmark::State& state) {
  SDL_Surface* frame = surface565(kWidth, kHeight);
  for (auto _ : state) {
    SDL_Rect d{50, 50, 100, 100};
    SDL_FillRect(frame, &d, 0x1234);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(frame);
}

void fillPixman(benchmark::State& state) {
  PixmanFrame frame;
  for (auto _ : state) {
    pixman_fill(reinterpret_cast<uint32_t*>(frame.pixels.data()), kWidth * 2 / 4, 16, 50, 50, 100, 100, 0x1234);
    benchmark::ClobberMemory();
  }
}

void fillMemset(benchmark::State& state) {
  std::vector<uint16_t> frame(kWidth * kHeight);
  for (auto _ : state) {
    for (int32_t y = 0; y < 100; ++y) std::memset(&frame[(50 + y) * kWidth + 50], 0x12, 200);
    benchmark::ClobberMemory();
  }
}

// ---- full-frame present (BackBuffer to FrontBuffer) and clear ----

void presentOurs(benchmark::State& state) {
  display();
  for (auto _ : state) {
    showBackBuffer();
    benchmark::ClobberMemory();
  }
}

void presentMemcpy(benchmark::State& state) {
  std::vector<uint16_t> back(kWidth * kHeight, 3), front(kWidth * kHeight);
  for (auto _ : state) {
    std::memcpy(front.data(), back.data(), kWidth * kHeight * 2);
    benchmark::ClobberMemory();
  }
}

void clearOurs(benchmark::State& state) {
  display();
  for (auto _ : state) {
    clearBackBuffer();
    benchmark::ClobberMemory();
  }
}

void clearMemset(benchmark::State& state) {
  std::vector<uint16_t> back(kWidth * kHeight, 3);
  for (auto _ : state) {
    std::memset(back.data(), 0, kWidth * kHeight * 2);
    benchmark::ClobberMemory();
  }
}

// ---- one frame of the turn loop: 25 cards stretched to 44 x 44, the score panel, the pointer,
// present (show and clear) ----

constexpr int32_t kCardSource = 40;
const char* const kPanelText = "Versuche 012   Paare 05";

void gameFrameOurs(benchmark::State& state) {
  OpenGLRainbows& r = display();
  std::vector<Sprite> cards;
  for (int32_t i = 0; i < 25; ++i) cards.push_back(makeSprite(kCardSource, kCardSource, Pattern::kOpaque));
  Sprite pointer = makeSprite(44, 44, Pattern::kDisc);
  BitmapFont& font = r.font(0);
  buildDefaultFont(font);
  for (auto _ : state) {
    for (int32_t i = 0; i < 25; ++i) {
      const int32_t x = 50 + (i % 5) * 46, y = 4 + (i / 5) * 46;
      stretchSprite(cards[i], x, y, x + 44, y + 44);
    }
    fillRect(0, 232, 320, 8, 0x0010);
    printText(font, kPanelText, 4, 232);
    blitSprite(pointer, 96, 50);
    r.pacer.frameDue = 0;  // measure drawing, not the pacing wait
    r.pacer.framePeriod = 0;
    r.presentFrame();
    benchmark::ClobberMemory();
  }
  for (Sprite& s : cards) releaseSprite(s);
  releaseSprite(pointer);
}

void gameFrameSdl(benchmark::State& state) {
  SDL_Surface* back = surface565(kWidth, kHeight);
  SDL_Surface* front = surface565(kWidth, kHeight);
  std::vector<SDL_Surface*> cards;
  for (int32_t i = 0; i < 25; ++i) cards.push_back(sdlSprite(kCardSource, kCardSource, Pattern::kOpaque));
  SDL_Surface* pointer = sdlSprite(44, 44, Pattern::kDisc);
  SDL_SetColorKey(pointer, SDL_SRCCOLORKEY | SDL_RLEACCEL, kSpriteKeyColour);
  std::vector<SDL_Surface*> glyphs;
  for (int32_t i = 0; i < 128; ++i) {
    SDL_Surface* g = sdlSprite(8, 8, Pattern::kScattered);
    SDL_SetColorKey(g, SDL_SRCCOLORKEY | SDL_RLEACCEL, kSpriteKeyColour);
    glyphs.push_back(g);
  }
  for (auto _ : state) {
    for (int32_t i = 0; i < 25; ++i) {
      SDL_Rect d{static_cast<Sint16>(50 + (i % 5) * 46), static_cast<Sint16>(4 + (i / 5) * 46), 44, 44};
      SDL_SoftStretch(cards[i], nullptr, back, &d);
    }
    SDL_Rect panel{0, 232, 320, 8};
    SDL_FillRect(back, &panel, 0x0010);
    int32_t x = 4;
    for (const char* p = kPanelText; *p != 0; ++p, x += 8) {
      SDL_Rect d{static_cast<Sint16>(x), 232, 0, 0};
      SDL_BlitSurface(glyphs[*p & 127], nullptr, back, &d);
    }
    SDL_Rect at{96, 50, 0, 0};
    SDL_BlitSurface(pointer, nullptr, back, &at);
    SDL_BlitSurface(back, nullptr, front, nullptr);
    SDL_FillRect(back, nullptr, 0);
    benchmark::ClobberMemory();
  }
  for (SDL_Surface* s : cards) SDL_FreeSurface(s);
  for (SDL_Surface* s : glyphs) SDL_FreeSurface(s);
  SDL_FreeSurface(pointer);
  SDL_FreeSurface(front);
  SDL_FreeSurface(back);
}

}  // namespace

BENCHMARK(plainOurs)->Name("plain64_x129/ours")->Arg(129);
BENCHMARK(plainSdl)->Name("plain64_x129/sdl")->Arg(129);
BENCHMARK(plainPixman)->Name("plain64_x129/pixman")->Arg(129);
BENCHMARK(plainMemcpy)->Name("plain64_x129/memcpy")->Arg(129);
BENCHMARK(plainOurs)->Name("plain64_x130/ours")->Arg(130);
BENCHMARK(plainSdl)->Name("plain64_x130/sdl")->Arg(130);
BENCHMARK(plainPixman)->Name("plain64_x130/pixman")->Arg(130);
BENCHMARK(plainMemcpy)->Name("plain64_x130/memcpy")->Arg(130);
BENCHMARK(plainOurs)->Name("plain64_x128/ours")->Arg(128);
BENCHMARK(plainSdl)->Name("plain64_x128/sdl")->Arg(128);
BENCHMARK(plainPixman)->Name("plain64_x128/pixman")->Arg(128);
BENCHMARK(plainMemcpy)->Name("plain64_x128/memcpy")->Arg(128);
BENCHMARK(keyedOurs)->Name("keyed_disc/ours")->Arg(static_cast<int>(Pattern::kDisc));
BENCHMARK(keyedSdl)->Name("keyed_disc/sdl")->Args({static_cast<int>(Pattern::kDisc), 0});
BENCHMARK(keyedSdl)->Name("keyed_disc/sdl_rle")->Args({static_cast<int>(Pattern::kDisc), 1});
BENCHMARK(keyedOurs)->Name("keyed_scattered/ours")->Arg(static_cast<int>(Pattern::kScattered));
BENCHMARK(keyedSdl)->Name("keyed_scattered/sdl")->Args({static_cast<int>(Pattern::kScattered), 0});
BENCHMARK(keyedSdl)->Name("keyed_scattered/sdl_rle")->Args({static_cast<int>(Pattern::kScattered), 1});
BENCHMARK(blendOurs)->Name("blend50/ours");
BENCHMARK(blendSdl)->Name("blend50/sdl");
BENCHMARK(blendPixman)->Name("blend50/pixman");
BENCHMARK(stretchOurs)->Name("stretch44_to_88/ours")->Arg(88);
BENCHMARK(stretchSdl)->Name("stretch44_to_88/sdl")->Arg(88);
BENCHMARK(stretchPixman)->Name("stretch44_to_88/pixman")->Arg(88);
BENCHMARK(stretchOurs)->Name("stretch44_to_44/ours")->Arg(44);
BENCHMARK(stretchSdl)->Name("stretch44_to_44/sdl")->Arg(44);
BENCHMARK(stretchPixman)->Name("stretch44_to_44/pixman")->Arg(44);
BENCHMARK(rotateOurs)->Name("rotate45_zoom1/ours")->Arg(1);
BENCHMARK(rotateSdlGfx)->Name("rotate45_zoom1/sdlgfx")->Arg(1);
BENCHMARK(rotateOurs)->Name("rotate45_zoom2/ours")->Arg(2);
BENCHMARK(rotateSdlGfx)->Name("rotate45_zoom2/sdlgfx")->Arg(2);
BENCHMARK(fillOurs)->Name("fill100/ours");
BENCHMARK(fillSdl)->Name("fill100/sdl");
BENCHMARK(fillPixman)->Name("fill100/pixman");
BENCHMARK(fillMemset)->Name("fill100/memset");
BENCHMARK(presentOurs)->Name("present/ours");
BENCHMARK(presentMemcpy)->Name("present/memcpy");
BENCHMARK(clearOurs)->Name("clear/ours");
BENCHMARK(clearMemset)->Name("clear/memset");
BENCHMARK(gameFrameOurs)->Name("game_frame/ours");
BENCHMARK(gameFrameSdl)->Name("game_frame/sdl");
