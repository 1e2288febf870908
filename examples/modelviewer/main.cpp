// modelviewer: shows a model file (binary, text or world) lit and turning in front of a 2D
// background, orbits it with the arrow keys, zooms with A and Z, and prints the frame rate once a
// second. Escape or closing the window ends it.
//
//   modelviewer [MODEL] [--texture PICTURE] [--frames N --save FILE.bmp]
//
// Without a model a textured cube is built. --frames runs N frames without a window and saves the
// last one as a BMP.
#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "device/UpperMemory.h"
#include "engine/Services.h"
#include "gfx2d/BitmapFont.h"
#include "gfx2d/FontCommands.h"
#include "gfx2d/OpenGLRainbows.h"
#include "gfx2d/PrimitiveCommands.h"
#include "gfx2d/Primitives.h"
#include "gfx2d/Screen.h"
#include "gfx2d/SpriteCommands.h"
#include "gfx2d/host/Presenter.h"
#include "gfx2d/host/SdlWindowPresenter.h"
#include "gfx3d/ObjectCommands.h"
#include "gfx3d/Rainbows3D.h"
#include "gfx3d/SceneCommands.h"

namespace {

constexpr int32_t kModelSlot = 0, kTextureSprite = 1;

void buildCube() {
  // Each face is three vectors: its centre (also its outward direction), then the two axes that
  // span it. A corner is centre + c0·first axis + c1·second axis, so face {1,0,0} with corner
  // (-1,-1) gives (1,0,0) + (0,0,1) + (0,-1,0) = (1,-1,1).
  const float faces[6][3][3] = {
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
  };
  // The corners zigzag (bottom-left, top-left, bottom-right, top-right), so the four vertices of
  // each strip cover the square as two triangles.
  const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
  cmdSetEffectVariant(1);
  cmdStartObject(kModelSlot);
  for (const auto& f : faces) {
    cmdNewStrip();
    for (const auto& c : corners) {
      float p[3];
      for (int i = 0; i < 3; ++i) p[i] = f[0][i] + c[0] * f[1][i] + c[1] * f[2][i];
      // Texture coordinates map -1..1 onto 0..1, with v flipped so c1 = 1 is the top of the
      // picture: corner (-1,1) gets (0,0) and corner (1,-1) gets (1,1).
      cmdAddVertex(p[0], p[1], p[2], (c[0] + 1) / 2, (1 - c[1]) / 2, 0xFFFFFF);
    }
  }
  cmdEndObject();
}

// A checkerboard in sprite slot 1 when no picture is given.
void makeCheckerTexture() {
  // The slot's old pixels are released first, whether they came from an earlier sprite or from a
  // load that failed.
  Sprite& s = renderer->sprites[kTextureSprite];
  releaseSprite(s);
  s.pixels = static_cast<uint16_t*>(UpperMalloc(32 * 32 * 2));
  s.rowFlags = static_cast<uint8_t*>(UpperCalloc(32));
  s.width = s.height = 32;
  // x/8 + y/8 changes every 8 pixels, so the 32×32 sprite holds a 4×4 board of alternating
  // squares.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) s.pixels[y * 32 + x] = ((x / 8 + y / 8) % 2) != 0 ? 0xF800 : 0xFFE0;
  // This runs after the pixels are filled, so the renderer takes the new 32×32 size for this slot.
  renderer->setSlotSizes(kTextureSprite, 32, 32);
}

// Radius of the model's first frame (over all meshes), for the camera distance.
float modelRadius() {
  // Starting at 1 keeps the camera at least 3.2 units away, even for an empty or very small model.
  float radius = 1;
  for (const auto& mesh : rainbows3D->slot(kModelSlot)->meshes)
    if (!mesh->frames.empty()) radius = std::max(radius, mesh->frames[0].radius);
  return radius;
}

}  // namespace

int main(int argc, char** argv) {
  const char* modelPath = nullptr;
  const char* texturePath = nullptr;
  const char* savePath = nullptr;
  long headlessFrames = 0;
  // Any argument that is not one of the three options becomes the model path; if there are
  // several, the last one wins.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--texture") == 0 && i + 1 < argc) {
      texturePath = argv[++i];
    } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      // A value that is not a number parses as 0, which leaves the program in windowed mode.
      headlessFrames = std::strtol(argv[++i], nullptr, 10);
    } else if (std::strcmp(argv[i], "--save") == 0 && i + 1 < argc) {
      savePath = argv[++i];
    } else {
      modelPath = argv[i];
    }
  }

  std::unique_ptr<SdlWindowPresenter> window;
  if (headlessFrames <= 0) {
    window = std::make_unique<SdlWindowPresenter>("modelviewer");
    setPresenter(window.get());
  }
  // The display is 320×240, which matches the fill rectangles and the BMP that is saved.
  renderer = new OpenGLRainbows();
  if (!renderer->initDisplay(nullptr, 320, 240, 0, 60, 0)) return 1;
  // With no window there is no reason to pace frames, so headless runs go as fast as they can.
  if (headlessFrames > 0) renderer->limitFrameRate(0);
  rainbows3D = new Rainbows3D();
  buildDefaultFont(renderer->fonts[0]);
  cmdSetBlendMode(0);

  if (modelPath != nullptr) {
    if (cmdLoadObject(modelPath, kModelSlot) == 0) {
      std::fprintf(stderr, "modelviewer: cannot load %s\n", modelPath);
      return 1;
    }
  } else {
    buildCube();
  }
  if (texturePath == nullptr || cmdLoadSprite(kTextureSprite, texturePath) == 0) makeCheckerTexture();

  float yaw = 35, pitch = 25, distance = modelRadius() * 3.2f;
  auto secondStart = std::chrono::steady_clock::now();
  int framesThisSecond = 0;
  char fpsText[32] = "";
  for (long frame = 0; headlessFrames <= 0 || frame < headlessFrames; ++frame) {
    if (window != nullptr) {
      SDL_Event event;
      bool quit = false;
      // The whole event queue is drained first, so a quit event anywhere in it ends this frame.
      while (SDL_PollEvent(&event))
        quit |= event.type == SDL_QUIT || (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE);
      if (quit) break;
      const Uint8* keys = SDL_GetKeyState(nullptr);
      yaw += keys[SDLK_LEFT] ? -2.0f : keys[SDLK_RIGHT] ? 2.0f : 0.3f;
      // Pitch stops at ±85° so the camera never reaches straight above or below the model.
      pitch = std::clamp(pitch + (keys[SDLK_UP] ? 1.5f : keys[SDLK_DOWN] ? -1.5f : 0.0f), -85.0f, 85.0f);
      // Zoom is multiplicative, 2% per held frame, so its speed scales with the current distance.
      distance *= keys[SDLK_a] ? 0.98f : keys[SDLK_z] ? 1.02f : 1.0f;
    } else {
      // Headless frames have no input, so the model turns a fixed 3° per frame to make the saved
      // shot differ from the first frame.
      yaw += 3;
    }

    cmdFillRect(0, 0, 319, 119, 0x603010);
    cmdFillRect(0, 120, 319, 239, 0x204020);
    // The far plane follows the zoom, so the model stays inside the view volume whatever the
    // distance.
    cmdBeginScene3D(0.1, distance * 10, 50);
    // The camera sits on a sphere around the origin. For the cube, distance is 3.2, so at pitch
    // 25° its height is 3.2·sin 25° ≈ 1.35.
    const float y = pitch * 3.1415927f / 180, x = yaw * 3.1415927f / 180;
    cmdSetCamera(distance * std::cos(y) * std::sin(x), distance * std::sin(y), distance * std::cos(y) * std::cos(x), 0,
                 0, 0);
    cmdSetLight(0, 0xFFFFFF, 0, 0, 0, -0.4, -1, -0.6, 180);
    cmdSetTexture3D(kTextureSprite, -1);
    cmdDrawObjectFrame(kModelSlot, 0);
    cmdEndScene3D();
    cmdPrintText(fpsText, 4, 4);
    renderer->presentFrame();
    // The BMP is written after presentFrame and reads screen.frontPixels; if the file cannot be
    // opened, nothing is saved and nothing is reported.
    if (headlessFrames > 0 && frame == headlessFrames - 1 && savePath != nullptr) {
      if (FILE* file = std::fopen(savePath, "wb")) {
        writeBmpPixels(file, screen.frontPixels, 320, 240);
        std::fclose(file);
      }
    }

    ++framesThisSecond;
    const auto now = std::chrono::steady_clock::now();
    if (now - secondStart >= std::chrono::seconds(1)) {
      // The real elapsed time is used, not a flat second: for example, 61 frames in 1.02 s shows
      // as 59.8 fps.
      const double seconds = std::chrono::duration<double>(now - secondStart).count();
      std::snprintf(fpsText, sizeof fpsText, "%.1f fps", framesThisSecond / seconds);
      std::printf("%s\n", fpsText);
      std::fflush(stdout);
      framesThisSecond = 0;
      secondStart = now;
    }
  }
  return 0;
}
