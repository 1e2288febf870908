// model-viewer: shows a model file (binary, text or world) lit and turning in front of a 2D
// background, orbits it with the pad (arrow keys), zooms with A (Z) and B (X), and prints the frame
// rate once a second. SELECT (Tab or Escape) or closing the window ends it.
//
//   model-viewer [MODEL] [--texture PICTURE] [--frames N --save FILE.bmp] [engine options]
//
// Without a model a textured cube is built. --frames runs N frames without a window and saves the
// last one as a BMP.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "PairlyEngine.h"
#include "gfx3d/Rainbows3D.h"
#include "registry/Services.h"

namespace {

constexpr int32_t kModelSlot = 0, kTextureSprite = 1;

void buildCube() {
  const float faces[6][3][3] = {
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
  };
  const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
  cmdSetEffectVariant(1);
  cmdStartObject(kModelSlot);
  for (const auto& f : faces) {
    cmdNewStrip();
    for (const auto& c : corners) {
      float p[3];
      for (int i = 0; i < 3; ++i) p[i] = f[0][i] + c[0] * f[1][i] + c[1] * f[2][i];
      cmdAddVertex(p[0], p[1], p[2], (c[0] + 1) / 2, (1 - c[1]) / 2, 0xFFFFFF);
    }
  }
  cmdEndObject();
}

// A checkerboard in sprite slot 1 when no picture is given: drawn, then grabbed.
void makeCheckerTexture() {
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) cmdFillRect(x * 8, y * 8, x * 8 + 7, y * 8 + 7, (x + y) % 2 != 0 ? 0x0000FF : 0x00FFFF);
  cmdGrabSprite(kTextureSprite, 0, 0, 32, 32);
}

// Radius of the model's first frame (over all meshes), for the camera distance.
float modelRadius() {
  float radius = 1;
  for (const auto& mesh : rainbows3D->slot(kModelSlot)->meshes)
    if (!mesh->frames.empty()) radius = std::max(radius, mesh->frames[0].radius);
  return radius;
}

const char* modelPath = nullptr;
const char* texturePath = nullptr;
std::string savePath;
long headlessFrames = 0;

// Key codes of the console's buttons (docs/keys.md).
constexpr Number kKeyUp = KeyCode::kUp, kKeyDown = KeyCode::kDown, kKeyLeft = KeyCode::kLeft,
                 kKeyRight = KeyCode::kRight;
constexpr Number kKeyA = KeyCode::kZ, kKeyB = KeyCode::kX, kKeySelect = KeyCode::kTab;

void viewerMain() {
  cmdSetBlendMode(0);
  if (headlessFrames > 0) cmdLimitFrameRate(0);
  if (modelPath != nullptr) {
    if (cmdLoadObject(modelPath, kModelSlot) == 0) {
      std::fprintf(stderr, "model-viewer: cannot load %s\n", modelPath);
      cmdEnd();
    }
  } else {
    buildCube();
  }
  if (texturePath == nullptr || cmdLoadSprite(kTextureSprite, texturePath) == 0) makeCheckerTexture();

  float yaw = 35, pitch = 25, distance = modelRadius() * 3.2f;
  Number secondStart = cmdMillis();
  int framesThisSecond = 0;
  std::string fpsText;
  for (long frame = 0; headlessFrames <= 0 || frame < headlessFrames; ++frame) {
    if (cmdKeyDown(kKeySelect) != 0) break;
    yaw += cmdKeyDown(kKeyLeft) != 0 ? -2.0f : cmdKeyDown(kKeyRight) != 0 ? 2.0f : headlessFrames > 0 ? 3.0f : 0.3f;
    pitch = std::clamp(pitch + (cmdKeyDown(kKeyUp) != 0     ? 1.5f
                                : cmdKeyDown(kKeyDown) != 0 ? -1.5f
                                                            : 0.0f),
                       -85.0f, 85.0f);
    distance *= cmdKeyDown(kKeyA) != 0 ? 0.98f : cmdKeyDown(kKeyB) != 0 ? 1.02f : 1.0f;

    cmdFillRect(0, 0, 319, 119, 0x603010);
    cmdFillRect(0, 120, 319, 239, 0x204020);
    cmdBeginScene3D(0.1, distance * 10, 50);
    const float y = pitch * 3.1415927f / 180, x = yaw * 3.1415927f / 180;
    cmdSetCamera(distance * std::cos(y) * std::sin(x), distance * std::sin(y), distance * std::cos(y) * std::cos(x), 0,
                 0, 0);
    cmdSetLight(0, 0xFFFFFF, 0, 0, 0, -0.4, -1, -0.6, 180);
    cmdSetTexture3D(kTextureSprite, -1);
    cmdDrawObjectFrame(kModelSlot, 0);
    cmdEndScene3D();
    cmdPrintText(fpsText.c_str(), 4, 4);
    if (headlessFrames > 0 && frame == headlessFrames - 1 && !savePath.empty()) cmdSaveScreen(savePath.c_str());
    cmdPresentFrame();

    ++framesThisSecond;
    if (cmdMillis() - secondStart >= 1000) {
      char text[32];
      std::snprintf(text, sizeof text, "%.1f fps", framesThisSecond * 1000 / (cmdMillis() - secondStart));
      fpsText = text;
      std::printf("%s\n", text);
      std::fflush(stdout);
      framesThisSecond = 0;
      secondStart = cmdMillis();
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> engineArguments(argv, argv + argc);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--texture") == 0 && i + 1 < argc) {
      texturePath = argv[++i];
    } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      headlessFrames = std::strtol(argv[++i], nullptr, 10);
    } else if (std::strcmp(argv[i], "--save") == 0 && i + 1 < argc) {
      // Start-up changes to the program's folder: name the file from where we were started.
      savePath = std::filesystem::absolute(argv[++i]).string();
    } else if (argv[i][0] != '-') {
      modelPath = argv[i];
    }
  }
  // A model and a picture named relative to where we were started, for the same reason.
  static std::string modelFile, textureFile;
  if (modelPath != nullptr) modelPath = (modelFile = std::filesystem::absolute(modelPath).string()).c_str();
  if (texturePath != nullptr) texturePath = (textureFile = std::filesystem::absolute(texturePath).string()).c_str();
  static char headless[] = "--headless";
  if (headlessFrames > 0) engineArguments.push_back(headless);
  return runEngine(static_cast<int>(engineArguments.size()), engineArguments.data(),
                   {.title = "model-viewer",
                    .gameOptions = "  MODEL                 the model file to show (without it: a textured cube)\n"
                                   "  --texture PICTURE     the picture on the model\n"
                                   "  --frames N --save FILE.bmp\n"
                                   "                        run N frames without a window and save the last"},
                   viewerMain);
}
