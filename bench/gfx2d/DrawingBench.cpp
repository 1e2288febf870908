// Drawing speed against the peers, case by case: <case>/ours beside <case>/sdl, /sdl_rle,
// /sdlgfx, /pixman and /memcpy or /memset, so each ratio reads off one run. All drawing targets a
// 320 x 240 RGB565 frame; peers draw into their own frame of the same size and pitch, placed in its
// page like our BackBuffer, from sprites placed like ours: alignment alone moves some peers by a
// quarter. Each peer takes its own fastest path that draws the same pixels (the rotation cases count
// the pixels each side changes).
#include <SDL.h>
#include <SDL_rotozoom.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "device/UpperMemory.h"
#include "gfx2d/BitmapFont.h"
#include "gfx2d/DisplayDevice.h"
#include "gfx2d/OpenGLRainbows.h"
#include "gfx2d/Primitives.h"
#include "gfx2d/Screen.h"
#include "gfx2d/SpriteDrawing.h"
#include "registry/Services.h"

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

// Zeroed pixel memory for a peer, at the same offset within its page as a buffer of ours.
class PlacedPixels {
 public:
  PlacedPixels(size_t bytes, const void* like) {
    const size_t offset = reinterpret_cast<uintptr_t>(like) % kPage;
    block = static_cast<unsigned char*>(std::aligned_alloc(kPage, (offset + bytes + kPage - 1) / kPage * kPage));
    std::memset(block, 0, offset + bytes);
    pixels = block + offset;
  }
  PlacedPixels(const PlacedPixels&) = delete;
  PlacedPixels& operator=(const PlacedPixels&) = delete;
  ~PlacedPixels() { std::free(block); }

  uint16_t* data() const { return reinterpret_cast<uint16_t*>(pixels); }
  uint32_t* words() const { return reinterpret_cast<uint32_t*>(pixels); }

 private:
  static constexpr size_t kPage = 4096;
  unsigned char* block;
  unsigned char* pixels;
};

// A peer's frame: 320 x 240 pixels, 640 bytes a row, placed like our BackBuffer (or FrontBuffer).
struct PeerFrame {
  explicit PeerFrame(const void* like = backBufferPixels()) : pixels(kWidth * kHeight * 2, like) {}
  static const void* backBufferPixels() {
    display();
    return screen.backPixels;
  }
  uint16_t* data() const { return pixels.data(); }
  PlacedPixels pixels;
};

struct SdlFrame : PeerFrame {
  explicit SdlFrame(const void* like = backBufferPixels())
      : PeerFrame(like),
        surface(SDL_CreateRGBSurfaceFrom(data(), kWidth, kHeight, 16, kWidth * 2, 0xF800, 0x07E0, 0x001F, 0)) {}
  ~SdlFrame() { SDL_FreeSurface(surface); }
  SDL_Surface* surface;
};

struct PixmanFrame : PeerFrame {
  PixmanFrame() : image(pixman_image_create_bits(PIXMAN_r5g6b5, kWidth, kHeight, pixels.words(), kWidth * 2)) {}
  ~PixmanFrame() { pixman_image_unref(image); }
  pixman_image_t* image;
};

// Where our sprite of w x h pixels lies in its page: the allocator hands out the same place again.
const void* ourSpritePlace(int32_t w, int32_t h) {
  display();
  void* p = UpperMalloc(static_cast<uint32_t>(w * h * 2));
  UpperFree(p);
  return p;
}

// A w x h peer sprite of 16-bit pixels placed like ours, bytes per pixel as asked.
struct PeerSprite {
  PeerSprite(int32_t w, int32_t h, int32_t bytesPerPixel = 2)
      : width(w), height(h), pixels(static_cast<size_t>(w) * h * bytesPerPixel, ourSpritePlace(w, h)) {}
  int32_t width;
  int32_t height;
  PlacedPixels pixels;
};

SDL_Surface* sdlSurfaceOf(PeerSprite& sprite, Pattern pattern) {
  for (int32_t y = 0; y < sprite.height; ++y)
    for (int32_t x = 0; x < sprite.width; ++x)
      sprite.pixels.data()[y * sprite.width + x] = patternPixel(pattern, x, y, sprite.width, sprite.height);
  return SDL_CreateRGBSurfaceFrom(sprite.pixels.data(), sprite.width, sprite.height, 16, sprite.width * 2, 0xF800,
                                  0x07E0, 0x001F, 0);
}

pixman_image_t* pixmanSprite(PeerSprite& sprite) {
  for (int32_t y = 0; y < sprite.height; ++y)
    for (int32_t x = 0; x < sprite.width; ++x)
      sprite.pixels.data()[y * sprite.width + x] = patternPixel(Pattern::kOpaque, x, y, sprite.width, sprite.height);
  return pixman_image_create_bits(PIXMAN_r5g6b5, sprite.width, sprite.height, sprite.pixels.words(), sprite.width * 2);
}

// The same sprite as premultiplied a8r8g8b8 at the given alpha: the format pixman blends fastest.
pixman_image_t* pixmanPremultipliedSprite(PeerSprite& sprite, uint32_t alpha) {
  auto* words = sprite.pixels.words();
  for (int32_t y = 0; y < sprite.height; ++y)
    for (int32_t x = 0; x < sprite.width; ++x) {
      const uint16_t p = patternPixel(Pattern::kOpaque, x, y, sprite.width, sprite.height);
      const uint32_t r = ((p >> 11) * 255 / 31) * alpha / 255;
      const uint32_t g = (((p >> 5) & 63) * 255 / 63) * alpha / 255;
      const uint32_t b = ((p & 31) * 255 / 31) * alpha / 255;
      words[y * sprite.width + x] = alpha << 24 | r << 16 | g << 8 | b;
    }
  return pixman_image_create_bits(PIXMAN_a8r8g8b8, sprite.width, sprite.height, words, sprite.width * 4);
}

// Pixels of a frame that differ from a cleared one.
int32_t changedPixels(const uint16_t* frame) {
  int32_t changed = 0;
  for (int32_t i = 0; i < kWidth * kHeight; ++i) changed += frame[i] != 0;
  return changed;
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
  SdlFrame frame;
  PeerSprite pixels(64, 64);
  SDL_Surface* sprite = sdlSurfaceOf(pixels, Pattern::kOpaque);
  SDL_Rect at{static_cast<Sint16>(state.range(0)), 80, 0, 0};
  for (auto _ : state) {
    SDL_Rect d = at;
    SDL_BlitSurface(sprite, nullptr, frame.surface, &d);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(sprite);
}

void plainPixman(benchmark::State& state) {
  PixmanFrame frame;
  PeerSprite pixels(64, 64);
  pixman_image_t* sprite = pixmanSprite(pixels);
  for (auto _ : state) {
    pixman_image_composite(PIXMAN_OP_SRC, sprite, nullptr, frame.image, 0, 0, 0, 0,
                           static_cast<int16_t>(state.range(0)), 80, 64, 64);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(sprite);
}

// The limit: one memcpy of a known 128 bytes per row, which the compiler writes out inline.
void plainMemcpy(benchmark::State& state) {
  PeerFrame frame;
  PeerSprite sprite(64, 64);
  const int32_t x = static_cast<int32_t>(state.range(0));
  uint16_t* const d = frame.data();
  const uint16_t* const s = sprite.pixels.data();
  for (auto _ : state) {
    for (int32_t y = 0; y < 64; ++y) std::memcpy(&d[(80 + y) * kWidth + x], &s[y * 64], 128);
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
  SdlFrame frame;
  PeerSprite pixels(64, 64);
  SDL_Surface* sprite = sdlSurfaceOf(pixels, static_cast<Pattern>(state.range(0)));
  SDL_SetColorKey(sprite, SDL_SRCCOLORKEY | (state.range(1) != 0 ? SDL_RLEACCEL : 0), kSpriteKeyColour);
  for (auto _ : state) {
    SDL_Rect d{129, 80, 0, 0};
    SDL_BlitSurface(sprite, nullptr, frame.surface, &d);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(sprite);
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
  SdlFrame frame;
  PeerSprite pixels(64, 64);
  SDL_Surface* sprite = sdlSurfaceOf(pixels, Pattern::kOpaque);
  SDL_SetAlpha(sprite, SDL_SRCALPHA, 128);
  for (auto _ : state) {
    SDL_Rect d{129, 80, 0, 0};
    SDL_BlitSurface(sprite, nullptr, frame.surface, &d);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(sprite);
}

// pixman's fast path for this: a premultiplied a8r8g8b8 source at half alpha over the r5g6b5 frame.
void blendPixman(benchmark::State& state) {
  PixmanFrame frame;
  PeerSprite pixels(64, 64, 4);
  pixman_image_t* sprite = pixmanPremultipliedSprite(pixels, 0x80);
  for (auto _ : state) {
    pixman_image_composite(PIXMAN_OP_OVER, sprite, nullptr, frame.image, 0, 0, 0, 0, 129, 80, 64, 64);
    benchmark::ClobberMemory();
  }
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
  SdlFrame frame;
  PeerSprite pixels(44, 44);
  SDL_Surface* sprite = sdlSurfaceOf(pixels, Pattern::kOpaque);
  const Uint16 side = static_cast<Uint16>(state.range(0));
  for (auto _ : state) {
    SDL_Rect d{100, 60, side, side};
    SDL_SoftStretch(sprite, nullptr, frame.surface, &d);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(sprite);
}

void stretchPixman(benchmark::State& state) {
  PixmanFrame frame;
  PeerSprite pixels(44, 44);
  pixman_image_t* sprite = pixmanSprite(pixels);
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

// ---- 64 x 64 rotated by 45 degrees about the centre (152, 112), zoom 1 and 2 ----
// Only the rotated square's pixels land; the corners of its bounding box stay as they were. The
// pixels counter says how many pixels of a cleared frame one draw changes.

void rotateOurs(benchmark::State& state) {
  Sprite s = makeSprite(64, 64, Pattern::kOpaque);
  const float zoom = static_cast<float>(state.range(0));
  clearBackBuffer();
  drawRotated(s, 120, 80, 45.0f, zoom);
  state.counters["pixels"] = changedPixels(screen.backPixels);
  for (auto _ : state) {
    drawRotated(s, 120, 80, 45.0f, zoom);
    benchmark::ClobberMemory();
  }
  releaseSprite(s);
}

// SDL_gfx rotates a 32-bit source (given it once, so that it does not convert the sprite on every
// call) into a surface whose corners are transparent, and the blit copies only the opaque pixels.
void rotateSdlGfx(benchmark::State& state) {
  SdlFrame frame;
  PeerSprite pixels(64, 64, 4);
  auto* words = pixels.pixels.words();
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x) {
      const uint16_t p = patternPixel(Pattern::kOpaque, x, y, 64, 64);
      words[y * 64 + x] =
          0xFF000000u | ((p >> 11) * 255 / 31) << 16 | (((p >> 5) & 63) * 255 / 63) << 8 | (p & 31) * 255 / 31;
    }
  SDL_Surface* sprite =
      SDL_CreateRGBSurfaceFrom(words, 64, 64, 32, 64 * 4, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
  const double zoom = static_cast<double>(state.range(0));
  auto draw = [&] {
    SDL_Surface* rotated = rotozoomSurface(sprite, 45.0, zoom, SMOOTHING_OFF);
    SDL_Rect d{static_cast<Sint16>(152 - rotated->w / 2), static_cast<Sint16>(112 - rotated->h / 2), 0, 0};
    SDL_BlitSurface(rotated, nullptr, frame.surface, &d);
    SDL_FreeSurface(rotated);
  };
  draw();
  state.counters["pixels"] = changedPixels(frame.data());
  for (auto _ : state) {
    draw();
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(sprite);
}

// pixman draws through an affine transform straight into the frame: nearest sampling of an opaque
// a8r8g8b8 copy of the sprite (which it fetches faster than r5g6b5), nothing outside the source
// (transparent), composited over the frame.
void rotatePixman(benchmark::State& state) {
  PixmanFrame frame;
  PeerSprite pixels(64, 64, 4);
  pixman_image_t* sprite = pixmanPremultipliedSprite(pixels, 0xFF);
  const double zoom = static_cast<double>(state.range(0));
  const int32_t box = static_cast<int32_t>(std::ceil(64.0 * zoom * std::sqrt(2.0)));
  const double c = std::cos(M_PI / 4) / zoom, s = std::sin(M_PI / 4) / zoom, half = box / 2.0;
  // From a pixel of the box to the source: about the box's centre, turned back by 45 degrees and
  // shrunk by the zoom, onto the source's centre.
  pixman_transform_t turn = {
      {{pixman_double_to_fixed(c), pixman_double_to_fixed(s), pixman_double_to_fixed(32.0 - (c + s) * half)},
       {pixman_double_to_fixed(-s), pixman_double_to_fixed(c), pixman_double_to_fixed(32.0 + (s - c) * half)},
       {0, 0, pixman_fixed_1}}};
  pixman_image_set_transform(sprite, &turn);
  pixman_image_set_filter(sprite, PIXMAN_FILTER_NEAREST, nullptr, 0);
  const int16_t left = static_cast<int16_t>(152 - box / 2), top = static_cast<int16_t>(112 - box / 2);
  auto draw = [&] {
    pixman_image_composite(PIXMAN_OP_OVER, sprite, nullptr, frame.image, 0, 0, 0, 0, left, top,
                           static_cast<uint16_t>(box), static_cast<uint16_t>(box));
  };
  draw();
  state.counters["pixels"] = changedPixels(frame.data());
  for (auto _ : state) {
    draw();
    benchmark::ClobberMemory();
  }
  pixman_image_unref(sprite);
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
  SdlFrame frame;
  for (auto _ : state) {
    SDL_Rect d{50, 50, 100, 100};
    SDL_FillRect(frame.surface, &d, 0x1234);
    benchmark::ClobberMemory();
  }
}

void fillPixman(benchmark::State& state) {
  PixmanFrame frame;
  for (auto _ : state) {
    pixman_fill(frame.pixels.words(), kWidth * 2 / 4, 16, 50, 50, 100, 100, 0x1234);
    benchmark::ClobberMemory();
  }
}

void fillMemset(benchmark::State& state) {
  PeerFrame frame;
  uint16_t* const d = frame.data();
  for (auto _ : state) {
    for (int32_t y = 0; y < 100; ++y) std::memset(&d[(50 + y) * kWidth + 50], 0x12, 200);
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
  PeerFrame back;
  PeerFrame front(screen.frontPixels);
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
  PeerFrame back;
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
  SdlFrame back;
  SdlFrame front(screen.frontPixels);
  std::deque<PeerSprite> cardPixels;
  std::vector<SDL_Surface*> cards;
  for (int32_t i = 0; i < 25; ++i) {
    cardPixels.emplace_back(kCardSource, kCardSource);
    cards.push_back(sdlSurfaceOf(cardPixels.back(), Pattern::kOpaque));
  }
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
      SDL_SoftStretch(cards[i], nullptr, back.surface, &d);
    }
    SDL_Rect panel{0, 232, 320, 8};
    SDL_FillRect(back.surface, &panel, 0x0010);
    int32_t x = 4;
    for (const char* p = kPanelText; *p != 0; ++p, x += 8) {
      SDL_Rect d{static_cast<Sint16>(x), 232, 0, 0};
      SDL_BlitSurface(glyphs[*p & 127], nullptr, back.surface, &d);
    }
    SDL_Rect at{96, 50, 0, 0};
    SDL_BlitSurface(pointer, nullptr, back.surface, &at);
    SDL_BlitSurface(back.surface, nullptr, front.surface, nullptr);
    SDL_FillRect(back.surface, nullptr, 0);
    benchmark::ClobberMemory();
  }
  for (SDL_Surface* s : cards) SDL_FreeSurface(s);
  for (SDL_Surface* s : glyphs) SDL_FreeSurface(s);
  SDL_FreeSurface(pointer);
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
BENCHMARK(rotatePixman)->Name("rotate45_zoom1/pixman")->Arg(1);
BENCHMARK(rotateOurs)->Name("rotate45_zoom2/ours")->Arg(2);
BENCHMARK(rotateSdlGfx)->Name("rotate45_zoom2/sdlgfx")->Arg(2);
BENCHMARK(rotatePixman)->Name("rotate45_zoom2/pixman")->Arg(2);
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
