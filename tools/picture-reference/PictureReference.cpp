// picture-reference: draws one small picture for each drawing command of the engine, the pictures
// that docs/commands.md shows beside the commands and docs/pictures.md with the code that drew them.
//
//   picture-reference --headless --replay EMPTY_SCRIPT --seed 1 --data DIR [--fade]
//
// It runs on the engine's headless harness: the replay script gives the virtual clock, so every
// run draws the same pixels. Each picture is drawn into the top-left 160 x 120 pixels of the screen
// and saved with cmdGrabSprite and cmdSaveSprite as DIR/pictures/NAME.bmp, NAME being the first
// command the picture shows. The files the pictures load (sprites, a background, a font sheet, a
// model) are made first, into DIR. With --fade only the fade runs: a frame of one colour
// (kFadeMarker) marks where it starts, and the harness's frame dumps hold its frames.
//
// tools/picture-reference/check-pictures runs this program, compares the pictures with those kept
// in docs/pictures/reference/ and, with --update, keeps the new ones. It reads this file too: the
// comment above each picture function names the commands it shows and says what it shows, and the
// function's body is the code docs/pictures.md prints. Keep that form:
//
//   // cmdDrawSprite: what the picture shows.
//   void pictureDrawSprite() {
//     ...
//   }
//
// Commands of the drawing headers that have no picture, and why (docs/pictures.md lists them):
//
// Without a picture:
//   cmdGetSpriteSize: reads a sprite's size; draws nothing.
//   cmdSpritesCollide: answers whether two sprites overlap; draws nothing.
//   cmdGetFontSize: reads the font's cell size; draws nothing.
//   cmdGetPixel: reads one pixel; draws nothing.
//   cmdGetScreenSize: reads the screen size; draws nothing.
//   cmdLimitFrameRate: sets the frame pacing; draws nothing.
//   cmdGetDisplayFlag: reads a setting; draws nothing.
//   cmdSetFog: this platform's rasterizer does not fog, so its picture would be the scene without it.
//   cmdSetTextureMode: accepted and ignored; draws nothing.
//   cmdSetWantNormals: hands normals to the rasterizer when no light is on, where they change no pixel.
//   cmdCountObjectVertices: reads a model; draws nothing.
//   cmdGetObjectTriangle: reads a model; draws nothing.
//   cmdCollideSphere: a collision query; draws nothing.
//   cmdCollideBox: a collision query; draws nothing.
//   cmdCollideRay: a collision query; draws nothing.
//   cmdInputLine: draws the typed text as cmdPrintText does while a player types; a picture run has none.
//   cmdInputNumber: as cmdInputLine.
//   cmdInputFileName: as cmdInputLine.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "PairlyEngine.h"

namespace {

constexpr Number kScratch = 90;           // glyphs and sheets while the files are made
constexpr Number kShot = 99;              // the picture, grabbed to be saved
constexpr Number kFadeMarker = 0xFF00FF;  // the colour of the frame before the fade
bool fadeOnly = false;

// ---- what every picture starts from

// A picture is the top-left 160 x 120 pixels of the screen.
constexpr int kPictureWidth = 160, kPictureHeight = 120;
// Sprite slots.
constexpr Number kCard = 1;     // a 48 x 48 card face
constexpr Number kBall = 2;     // a 32 x 32 ball; its corners are the key colour, so they stay out
constexpr Number kTexture = 3;  // a 32 x 32 checkerboard with a red stripe along its top
// Object slots.
constexpr Number kCube = 1;    // a cube of edge 2 around the origin, a colour per face
constexpr Number kWhite = 2;   // the same cube in white, for textures
constexpr Number kSphere = 3;  // a sphere of radius 1.2
constexpr Number kMorph = 4;   // a pyramid of two frames (flat, then tall), loaded from a text model
// Font 2 is loaded from bigfont.bmp, a sheet of 16 x 16 cells; the files are in the program's folder.

constexpr Number kKey = 0x8000FF;  // RGB(255, 0, 128): the key colour of sprite files

constexpr double kPi = 3.14159265358979;

Number rgb(int r, int g, int b) { return r + 256.0 * g + 65536.0 * b; }

// The picture's area: a dark slate with a grid line every 20 pixels.
void backdrop() {
  cmdFillRect(0, 0, kPictureWidth - 1, kPictureHeight - 1, rgb(36, 42, 56));
  for (int x = 0; x < kPictureWidth; x += 20) cmdDrawLine(x, 0, x, kPictureHeight - 1, rgb(54, 62, 80));
  for (int y = 0; y < kPictureHeight; y += 20) cmdDrawLine(0, y, kPictureWidth - 1, y, rgb(54, 62, 80));
}

// The outline of the rectangle (x, y, w, h).
void outline(Number x, Number y, Number w, Number h, Number colour) {
  cmdDrawLine(x, y, x + w - 1, y, colour);
  cmdDrawLine(x, y + h - 1, x + w - 1, y + h - 1, colour);
  cmdDrawLine(x, y, x, y + h - 1, colour);
  cmdDrawLine(x + w - 1, y, x + w - 1, y + h - 1, colour);
}

// A scene in the picture's area: a camera up and in front, a white light from above.
void beginScene() {
  backdrop();
  cmdSetViewport(0, 0, kPictureWidth, kPictureHeight);
  cmdBeginScene3D(0.5, 100, 45);
  cmdSetCamera(3, 2.4, 4.5, 0, 0, 0);
  cmdSetLight(0, rgb(255, 255, 255), 0, 0, 0, -0.5, -1, -0.7, 180);
}

void endScene() { cmdEndScene3D(); }

// A sphere of radius 1.2 from strips between rings of latitude, white.
void buildSphere(Number slot) {
  constexpr int kRings = 8, kSegments = 12;
  cmdStartObject(slot);
  for (int ring = 0; ring < kRings; ++ring) {
    cmdNewStrip();
    for (int s = 0; s <= kSegments; ++s) {
      for (int k = 1; k >= 0; --k) {
        const double lat = kPi * (ring + k) / kRings - kPi / 2, lon = 2 * kPi * s / kSegments;
        cmdAddVertex(1.2 * std::cos(lat) * std::cos(lon), 1.2 * std::sin(lat), 1.2 * std::cos(lat) * std::sin(lon),
                     static_cast<double>(s) / kSegments, static_cast<double>(ring + k) / kRings, rgb(255, 255, 255));
      }
    }
  }
  cmdEndObject();
}

// ---- the files the pictures use

void makeCard() {
  cmdFillRect(0, 0, 47, 47, rgb(250, 245, 230));
  cmdFillRect(3, 3, 44, 44, rgb(40, 90, 200));
  for (int i = 0; i < 42; i += 4) cmdDrawLine(3 + i, 3, 44, 44 - i, rgb(120, 170, 255));
  cmdFillRect(16, 14, 31, 33, rgb(20, 30, 70));
  cmdPrintText("A", 20, 20);
  cmdGrabSprite(kCard, 0, 0, 48, 48);
}

void makeBall() {
  cmdFillRect(60, 0, 91, 31, kKey);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const double dx = x - 11.5, dy = y - 11.5, d = std::sqrt(dx * dx + dy * dy);
      const double ex = x - 15.5, ey = y - 15.5;
      if (ex * ex + ey * ey < 15.5 * 15.5) {
        const int shade = static_cast<int>(std::fmax(60, 255 - d * 8));
        cmdSetPixel(60 + x, y, rgb(shade, shade / 3 + 20, 40));
      }
    }
  cmdGrabSprite(kBall, 60, 0, 32, 32);
}

void makeTexture() {
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      cmdFillRect(100 + x * 8, y * 8, 107 + x * 8, y * 8 + 7, (x + y) % 2 != 0 ? rgb(30, 60, 200) : rgb(250, 210, 40));
  cmdFillRect(100, 0, 131, 3, rgb(220, 30, 30));
  cmdGrabSprite(kTexture, 100, 0, 32, 32);
}

// A font sheet of 16 x 8 cells of 16 x 16 pixels: the built-in glyphs at twice their size, their
// white turned into a gradient from yellow to red. Black is the sheet's transparent colour.
void makeFontSheet() {
  cmdClearBackground();
  for (int code = 32; code < 128; ++code) {
    const char text[2] = {static_cast<char>(code), 0};
    cmdFillRect(300, 220, 307, 227, 0);
    cmdPrintText(text, 300, 220);
    cmdGrabSprite(kScratch, 300, 220, 8, 8);
    cmdDrawSpriteStretched(kScratch, (code % 16) * 16, (code / 16) * 16, 16, 16);
  }
  cmdFillRect(300, 220, 307, 227, 0);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 256; ++x)
      if (cmdGetPixel(x, y) == rgb(248, 252, 248)) cmdSetPixel(x, y, rgb(255, 240 - (y % 16) * 12, 40));
  cmdGrabSprite(kScratch, 0, 0, 256, 128);
  cmdSaveSprite(kScratch, "bigfont.bmp");
}

// A whole-screen picture: a sky, a sun and two hills.
void makeBackdropPicture() {
  for (int y = 0; y < 240; ++y) cmdDrawLine(0, y, 319, y, rgb(40 + y / 2, 80 + y / 3, 200 - y / 3));
  for (int y = -24; y <= 24; ++y) {
    const double half = std::sqrt(24.0 * 24 - y * y);
    cmdDrawLine(70 - half, 50 + y, 70 + half, 50 + y, rgb(255, 220, 90));
  }
  for (int x = 0; x < 320; ++x) {
    cmdDrawLine(x, 110 + 20 * std::sin(x / 30.0), x, 239, rgb(60, 140, 60));
    cmdDrawLine(x, 150 + 15 * std::sin(x / 18.0 + 1), x, 239, rgb(40, 100, 40));
  }
  cmdSaveScreen("backdrop.bmp");
  cmdClearBackground();
}

// A pyramid with a square base in the text model form: frame 0 flat, frame 1 tall.
void writeMorphModel() {
  std::ofstream model("morph.ddd");
  model << "DDDA 1.0\n0\n5\n"
           "230 80 60 3 0 0 1 0 4 0\n"
           "240 200 60 3 1 0 2 0 4 0\n"
           "80 200 90 3 2 0 3 0 4 0\n"
           "70 120 230 3 3 0 0 0 4 0\n"
           "200 200 200 4 3 0 2 0 1 0 0 0\n"
           "2\n"
           "5 -1 -0.6 -1 1 -0.6 -1 1 -0.6 1 -1 -0.6 1 0 -0.2 0\n"
           "5 -1 -0.6 -1 1 -0.6 -1 1 -0.6 1 -1 -0.6 1 0 1.6 0\n";
}

// A cube of edge 2, a strip per face; white, or a colour per face.
void buildCube(Number slot, bool white) {
  const float faces[6][3][3] = {
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
  };
  const Number colours[6] = {rgb(230, 80, 60),  rgb(80, 200, 90),  rgb(70, 120, 230),
                             rgb(240, 200, 60), rgb(200, 90, 220), rgb(90, 210, 220)};
  const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
  cmdStartObject(slot);
  for (int f = 0; f < 6; ++f) {
    cmdNewStrip();
    for (const auto& c : corners) {
      float p[3];
      for (int i = 0; i < 3; ++i) p[i] = faces[f][0][i] + c[0] * faces[f][1][i] + c[1] * faces[f][2][i];
      cmdAddVertex(p[0], p[1], p[2], (c[0] + 1) / 2, (1 - c[1]) / 2, white ? rgb(255, 255, 255) : colours[f]);
    }
  }
  cmdEndObject();
}

// Writes the screen's rectangle (0, 0, w, h) as a 24-bit BMP, with the key colour as sprite files
// give it: cmdSaveSprite keeps 5 and 6 bits a channel, so the key RGB(255, 0, 128) would come back
// as RGB(248, 0, 128) and no longer be the key.
void writeKeyedBmp(const char* name, int w, int h) {
  const int stride = (w * 3 + 3) & ~3;
  std::string bytes(54 + static_cast<size_t>(stride) * h, '\0');
  const auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(2, static_cast<uint32_t>(bytes.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(w));
  put32(22, static_cast<uint32_t>(h));
  bytes[26] = 1;
  bytes[28] = 24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t colour = static_cast<uint32_t>(cmdGetPixel(x, y));
      if (colour == rgb(248, 0, 128)) colour = static_cast<uint32_t>(kKey);
      const size_t at = 54 + static_cast<size_t>(h - 1 - y) * stride + static_cast<size_t>(x) * 3;
      bytes[at] = static_cast<char>(colour >> 16);
      bytes[at + 1] = static_cast<char>((colour >> 8) & 0xFF);
      bytes[at + 2] = static_cast<char>(colour & 0xFF);
    }
  std::ofstream(name, std::ios::binary) << bytes;
}

void makeFiles() {
  cmdClearBackground();
  makeCard();
  makeBall();
  makeTexture();
  cmdSaveSprite(kCard, "card.bmp");
  cmdClearBackground();
  cmdDrawSprite(kBall, 0, 0);
  cmdFillRect(0, 0, 31, 31, kKey);
  cmdDrawSprite(kBall, 0, 0);
  writeKeyedBmp("ball.bmp", 32, 32);
  makeFontSheet();
  makeBackdropPicture();
  writeMorphModel();
  cmdLoadFont(2, "bigfont.bmp");
  cmdSetFont(0);
  cmdSetEffectVariant(1);
  buildCube(kCube, false);
  buildCube(kWhite, true);
  buildSphere(kSphere);
  cmdLoadObject("morph.ddd", kMorph);
  cmdClearBackground();
}

// ---- sprites

// cmdLoadSprite: the card and the ball loaded from the BMP files cmdSaveSprite wrote; the ball's
// key colour (RGB(255, 0, 128)) is left out where it is drawn over the card.
void pictureLoadSprite() {
  backdrop();
  cmdLoadSprite(10, "card.bmp");
  cmdLoadSprite(11, "ball.bmp");
  cmdDrawSprite(10, 20, 36);
  cmdDrawSprite(11, 52, 64);
  cmdDrawSprite(11, 100, 44);
}

// cmdGrabSprite: the rectangle in the white outline is grabbed into a sprite and drawn twice on
// the right.
void pictureGrabSprite() {
  backdrop();
  cmdFillRect(10, 10, 69, 49, rgb(240, 150, 40));
  cmdDrawLine(10, 49, 69, 10, rgb(120, 40, 20));
  cmdPrintText("GRAB", 24, 26);
  cmdGrabSprite(12, 10, 10, 60, 40);
  cmdDrawSprite(12, 90, 14);
  cmdDrawSprite(12, 90, 66);
  outline(9, 9, 62, 42, rgb(255, 255, 255));
}

// cmdDrawSprite: the card with its top-left corner at (16, 16); the ball at (48, 48) over it and at
// (96, 24), its key-coloured corners left out.
void pictureDrawSprite() {
  backdrop();
  cmdDrawSprite(kCard, 16, 16);
  cmdDrawSprite(kBall, 48, 48);
  cmdDrawSprite(kBall, 96, 24);
}

// cmdDrawSpriteStretched: the 48 x 48 card stretched into 96 x 48 at (8, 8) and into 40 x 104 at
// (112, 8).
void pictureDrawSpriteStretched() {
  backdrop();
  cmdDrawSpriteStretched(kCard, 8, 8, 96, 48);
  cmdDrawSpriteStretched(kCard, 112, 8, 40, 104);
}

// cmdDrawSpriteZoomed: the card zoomed by (0.5, 0.5) and by (1.5, 1) about the centre of the
// rectangle it would take unzoomed (outlined).
void pictureDrawSpriteZoomed() {
  backdrop();
  outline(16, 36, 48, 48, rgb(255, 255, 255));
  cmdDrawSpriteZoomed(kCard, 16, 36, 0.5, 0.5);
  outline(92, 36, 48, 48, rgb(255, 255, 255));
  cmdDrawSpriteZoomed(kCard, 92, 36, 1.5, 1);
}

// cmdDrawSpriteRotated: the card turned by 30 and by 135 degrees about the centre of the rectangle
// it would take unturned (outlined).
void pictureDrawSpriteRotated() {
  backdrop();
  outline(20, 36, 48, 48, rgb(255, 255, 255));
  cmdDrawSpriteRotated(kCard, 20, 36, 30);
  outline(96, 36, 48, 48, rgb(255, 255, 255));
  cmdDrawSpriteRotated(kCard, 96, 36, 135);
}

// cmdDrawSpriteRotoZoom: the card turned by 45 degrees and zoomed by 1.6 about the centre of its
// outlined rectangle.
void pictureDrawSpriteRotoZoom() {
  backdrop();
  cmdDrawSpriteRotoZoom(kCard, 56, 36, 45, 1.6);
  outline(56, 36, 48, 48, rgb(255, 255, 255));
}

// cmdSetBlendMode: the card over a red band plain (0), mixed half and half (-0.5) and added at
// half weight (0.5).
void pictureSetBlendMode() {
  backdrop();
  cmdFillRect(0, 44, 159, 75, rgb(200, 40, 40));
  cmdDrawSprite(kCard, 4, 36);
  cmdSetBlendMode(-0.5);
  cmdDrawSprite(kCard, 56, 36);
  cmdSetBlendMode(0.5);
  cmdDrawSprite(kCard, 108, 36);
  cmdSetBlendMode(0);
  cmdPrintText("0", 24, 96);
  cmdPrintText("-0.5", 64, 96);
  cmdPrintText("0.5", 120, 96);
}

// ---- text

// cmdLoadFont: font 2 loaded from a sheet of 16 x 16 cells (made from the built-in glyphs at twice
// their size, yellow to red) and printed with.
void pictureLoadFont() {
  backdrop();
  cmdLoadFont(2, "bigfont.bmp");
  cmdPrintText("Big font", 8, 24);
  cmdPrintText("16 x 16", 8, 64);
}

// cmdSetFont: the same text with the built-in font 0 and with font 2.
void pictureSetFont() {
  backdrop();
  cmdSetFont(0);
  cmdPrintText("font 0", 8, 24);
  cmdSetFont(2);
  cmdPrintText("font 2", 8, 56);
}

// cmdPrintText: text with the built-in font; (x, y) is the top-left corner of the first character.
void picturePrintText() {
  backdrop();
  cmdPrintText("Hello, Pairly!", 8, 20);
  cmdPrintText("at (8, 40)", 8, 40);
  cmdPrintText("at (60, 80)", 60, 80);
}

// cmdPrintNumber: numbers in the runtime's number format.
void picturePrintNumber() {
  backdrop();
  cmdPrintNumber(42, 8, 12);
  cmdPrintNumber(-7.5, 8, 32);
  cmdPrintNumber(1.0 / 3, 8, 52);
  cmdPrintNumber(1e15, 8, 72);
  cmdPrintNumber(0.000125, 8, 92);
}

// ---- primitives and the screen

// cmdSetPixel: single pixels along a sine wave and a spiral.
void pictureSetPixel() {
  backdrop();
  for (int x = 0; x < 160; ++x) cmdSetPixel(x, 60 + 40 * std::sin(x / 12.0), rgb(255, 255, 255));
  for (int i = 0; i < 400; ++i) {
    const double a = i / 20.0, r = i / 8.0;
    cmdSetPixel(80 + r * std::cos(a), 60 + r * std::sin(a), rgb(250, 200, 40));
  }
}

// cmdDrawLine: a fan of lines from (80, 112), both end points drawn.
void pictureDrawLine() {
  backdrop();
  for (int i = 0; i <= 16; ++i) cmdDrawLine(80, 112, i * 10, 8, rgb(255, 100 + i * 9, 255 - i * 12));
}

// cmdFillRect: three rectangles; the green one's corners are given bottom-right first.
void pictureFillRect() {
  backdrop();
  cmdFillRect(10, 10, 70, 60, rgb(70, 120, 230));
  cmdFillRect(50, 40, 120, 100, rgb(240, 150, 40));
  cmdFillRect(150, 110, 100, 70, rgb(80, 200, 90));
}

// cmdSaveScreen: a screen saved as a BMP file, loaded back as a sprite and drawn at half size.
void pictureSaveScreen() {
  cmdLoadBackground("backdrop.bmp");
  cmdDrawSprite(kCard, 200, 120);
  cmdSaveScreen("screen.bmp");
  cmdLoadSprite(13, "screen.bmp");
  backdrop();
  cmdDrawSpriteStretched(13, 0, 0, 160, 120);
}

// cmdSaveSprite: the card saved as a BMP file and loaded back into slot 14.
void pictureSaveSprite() {
  backdrop();
  cmdSaveSprite(kCard, "saved-card.bmp");
  cmdLoadSprite(14, "saved-card.bmp");
  cmdDrawSprite(14, 56, 36);
}

// cmdSetViewport: the viewport (30, 20, 100, 80), outlined: positions are taken from its corner
// and nothing is drawn outside it.
void pictureSetViewport() {
  backdrop();
  cmdSetViewport(30, 20, 100, 80);
  cmdFillRect(0, 0, 99, 79, rgb(60, 72, 96));
  cmdDrawSprite(kCard, -16, -16);
  cmdDrawSprite(kBall, 80, 56);
  cmdDrawLine(0, 79, 140, -20, rgb(250, 200, 40));
  cmdSetViewport(0, 0, 320, 240);
  outline(29, 19, 102, 82, rgb(255, 255, 255));
}

// cmdLoadBackground: a picture loaded as the background; after the frame is presented it is there
// again, and the ball is drawn over it.
void pictureLoadBackground() {
  cmdLoadBackground("backdrop.bmp");
  cmdPresentFrame();
  cmdDrawSprite(kBall, 64, 60);
}

// cmdClearBackground: the background dropped: after the frame is presented the screen is black
// under the ball.
void pictureClearBackground() {
  cmdLoadBackground("backdrop.bmp");
  cmdClearBackground();
  cmdPresentFrame();
  cmdDrawSprite(kBall, 64, 44);
}

// cmdGrabBackground: what was drawn becomes the background: after the frame is presented the grid
// and the card are there again, and the ball is drawn over them.
void pictureGrabBackground() {
  backdrop();
  cmdDrawSprite(kCard, 16, 16);
  cmdGrabBackground();
  cmdPresentFrame();
  cmdDrawSprite(kBall, 56, 44);
}

// ---- 3D

// cmdBeginScene3D, cmdEndScene3D: a scene of 45 degrees' view between the planes 0.5 and 100,
// camera and light set, the cube drawn.
void pictureBeginScene3D() {
  backdrop();
  cmdSetViewport(0, 0, 160, 120);
  cmdBeginScene3D(0.5, 100, 45);
  cmdSetCamera(3, 2.4, 4.5, 0, 0, 0);
  cmdSetLight(0, rgb(255, 255, 255), 0, 0, 0, -0.5, -1, -0.7, 180);
  cmdDrawObjectFrame(kCube, 0);
  cmdEndScene3D();
}

// cmdClearDepth: a cube further back drawn after cmdClearDepth covers the one in front.
void pictureClearDepth() {
  beginScene();
  cmdDrawObjectFrame(kCube, 0);
  cmdClearDepth();
  cmdTranslate(-1.2, 0.8, -3);
  cmdDrawObjectFrame(kCube, 0);
  endScene();
}

// cmdSetCamera: the cube and the axes (unlit) seen from (4, 3, -2), looking at the origin.
void pictureSetCamera() {
  beginScene();
  cmdSetCamera(4, 3, -2, 0, 0, 0);
  cmdDrawObjectFrame(kCube, 0);
  cmdSetLight(0, 0, 0, 0, 0, 0, 0, 0, 0);
  cmdDrawAxes(0, 0, 0);
  endScene();
}

// cmdSetCameraUp: the up vector (0.5, 1, 0) given before cmdSetCamera tilts the view.
void pictureSetCameraUp() {
  beginScene();
  cmdSetCameraUp(0.5, 1, 0);
  cmdSetCamera(3, 2.4, 4.5, 0, 0, 0);
  cmdDrawObjectFrame(kCube, 0);
  cmdSetLight(0, 0, 0, 0, 0, 0, 0, 0, 0);
  cmdDrawAxes(0, 0, 0);
  endScene();
}

// cmdSetCulling: the cube with culling 0 (off, left), 1 (middle) and -1 (right): -1 culls the
// faces turned to the camera, so the cube shows its inside.
void pictureSetCulling() {
  beginScene();
  cmdSetCamera(0, 2.5, 8, 0, 0, 0);
  const Number modes[3] = {0, 1, -1};
  for (int i = 0; i < 3; ++i) {
    cmdSetCulling(modes[i]);
    cmdPushTransform();
    cmdTranslate(-2.6 + 2.6 * i, 0, 0);
    cmdScale(0.8, 0.8, 0.8);
    cmdDrawObjectFrame(kCube, 0);
    cmdPopTransform();
  }
  endScene();
}

// cmdSetLight: the white sphere, light 0 switched off (cutoff 0), under a red light shining from
// the left and a blue one from the right.
void pictureSetLight() {
  beginScene();
  cmdSetLight(0, 0, 0, 0, 0, 0, 0, 0, 0);
  cmdSetLight(1, rgb(255, 60, 40), 0, 0, 0, 1, -0.3, -0.3, 180);
  cmdSetLight(2, rgb(60, 100, 255), 0, 0, 0, -1, -0.3, -0.3, 180);
  cmdDrawObjectFrame(kSphere, 0);
  endScene();
}

// cmdSetHeadlight: the sphere lit by a light at the camera only.
void pictureSetHeadlight() {
  beginScene();
  cmdSetLight(0, 0, 0, 0, 0, 0, 0, 0, 0);
  cmdSetHeadlight(1, rgb(255, 240, 200));
  cmdDrawObjectFrame(kSphere, 0);
  endScene();
}

// cmdSetEffectVariant: spheres built under the variants 0, 1 and 2 (left to right), lit alike: 0
// gives the built object no normals from its faces, so it takes the light evenly; 1 gives each
// strip the normals of its own faces; 2 also shares them where strips meet.
void pictureSetEffectVariant() {
  beginScene();
  cmdSetCamera(0, 1.5, 6.5, 0, 0, 0);
  for (int variant = 0; variant < 3; ++variant) {
    cmdSetEffectVariant(variant);
    buildSphere(20 + variant);
    cmdPushTransform();
    cmdTranslate(-2.6 + 2.6 * variant, 0, 0);
    cmdDrawObjectFrame(20 + variant, 0);
    cmdPopTransform();
  }
  cmdSetEffectVariant(1);
  endScene();
}

// cmdSetTextureScroll: the textured cube as it is (left) and with its texture scrolled by
// (0.125, 0.375) (right).
void pictureSetTextureScroll() {
  beginScene();
  cmdSetCamera(0, 3, 7, 0, 0, 0);
  cmdSetTexture3D(kTexture, -1);
  cmdTranslate(-1.4, 0, 0);
  cmdDrawObjectFrame(kWhite, 0);
  cmdSetTextureScroll(0.125, 0.375);
  cmdTranslate(1.4, 0, 0);
  cmdDrawObjectFrame(kWhite, 0);
  cmdSetTextureScroll(0, 0);
  cmdSetTexture3D(-1, -1);
  endScene();
}

// cmdSetTexture3D: the white cube with the checkerboard sprite as its texture.
void pictureSetTexture3D() {
  beginScene();
  cmdSetTexture3D(kTexture, -1);
  cmdDrawObjectFrame(kWhite, 0);
  cmdSetTexture3D(-1, -1);
  endScene();
}

// cmdPushTransform, cmdPopTransform: three cubes, each placed and turned on a level of its own, so
// none inherits another's place.
void picturePushTransform() {
  beginScene();
  cmdSetCamera(0, 3, 9, 0, 0, 0);
  for (int i = 0; i < 3; ++i) {
    cmdPushTransform();
    cmdTranslate(-3 + 3 * i, 0, 0);
    cmdRotate(30 * i, 0, 1, 0);
    cmdDrawObjectFrame(kCube, 0);
    cmdPopTransform();
  }
  endScene();
}

// cmdTranslate: the cube moved to (-2, 0, -2), (0, 0, 0) and (2, 0, 2).
void pictureTranslate() {
  beginScene();
  cmdSetCamera(0, 4, 9, 0, 0, 0);
  for (int i = -1; i <= 1; ++i) {
    cmdTranslate(2 * i, 0, 2 * i);
    cmdDrawObjectFrame(kCube, 0);
  }
  endScene();
}

// cmdScale: the cube scaled by (0.4, 1.2, 0.4) on the left and by (1.2, 0.4, 0.8) on the right.
void pictureScale() {
  beginScene();
  cmdSetCamera(0, 3, 8, 0, 0, 0);
  cmdPushTransform();
  cmdTranslate(-1.8, 0, 0);
  cmdScale(0.4, 1.2, 0.4);
  cmdDrawObjectFrame(kCube, 0);
  cmdPopTransform();
  cmdPushTransform();
  cmdTranslate(1.6, 0, 0);
  cmdScale(1.2, 0.4, 0.8);
  cmdDrawObjectFrame(kCube, 0);
  cmdPopTransform();
  endScene();
}

// cmdRotate: the cube as it is (left) and turned 45 degrees about y, then 30 about x (right).
void pictureRotate() {
  beginScene();
  cmdSetCamera(0, 3, 8, 0, 0, 0);
  cmdTranslate(-1.7, 0, 0);
  cmdDrawObjectFrame(kCube, 0);
  cmdTranslate(1.7, 0, 0);
  cmdRotate(45, 0, 1, 0);
  cmdRotate(30, 1, 0, 0);
  cmdDrawObjectFrame(kCube, 0);
  endScene();
}

// cmdMultMatrix: the cube sheared along x by its height: a matrix of 16 values, column by column.
void pictureMultMatrix() {
  beginScene();
  NumberArray shear;
  shear.dimension(16);
  for (int i = 0; i < 4; ++i) shear(i * 5) = 1;
  shear(4) = 0.8;  // column 1, row 0: x grows with y
  cmdMultMatrix(shear);
  cmdDrawObjectFrame(kCube, 0);
  endScene();
}

// cmdDrawLine3D: lines of widths 1 to 4 from the origin to the corners of a square on the ground.
void pictureDrawLine3D() {
  beginScene();
  const Number colours[4] = {rgb(255, 80, 60), rgb(250, 210, 40), rgb(80, 220, 90), rgb(90, 160, 255)};
  for (int i = 0; i < 4; ++i) {
    const double x = i % 2 == 0 ? -2 : 2, z = i < 2 ? -2 : 2;
    cmdDrawLine3D(0, 1.5, 0, x, -1, z, i + 1, colours[i]);
  }
  endScene();
}

// cmdDrawPoint3D: points of sizes 1 to 4 (left to right) on a grid on the ground.
void pictureDrawPoint3D() {
  beginScene();
  cmdSetLight(0, 0, 0, 0, 0, 0, 0, 0, 0);
  for (int x = 0; x < 4; ++x)
    for (int z = -2; z <= 2; ++z) cmdDrawPoint3D(x * 1.2 - 1.8, -1, z, x + 1, rgb(250, 200 - 30 * (z + 2), 60));
  endScene();
}

// cmdDrawAxes: the axes at the origin and at (10, 5, -20), 20 units long: x red, y green, z blue,
// unlit.
void pictureDrawAxes() {
  beginScene();
  cmdSetCamera(40, 30, 60, 5, 5, -5);
  cmdSetLight(0, 0, 0, 0, 0, 0, 0, 0, 0);
  cmdDrawAxes(0, 0, 0);
  cmdDrawAxes(10, 5, -20);
  endScene();
}

// cmdDrawSprite3D: the card standing on points along a line into the distance, at scale 0.05
// (a sprite is 1/2 of its width and height times the scale, in scene units); textures in 3D have
// no key colour.
void pictureDrawSprite3D() {
  beginScene();
  cmdSetLight(0, 0, 0, 0, 0, 0, 0, 0, 0);
  cmdDrawLine3D(-1.5, -1, 2, 2.5, -1, -10, 1, rgb(200, 200, 200));
  for (int i = 0; i < 5; ++i) cmdDrawSprite3D(kCard, -1.5 + i, -1, 2 - 3 * i, 0.05);
  endScene();
}

// cmdProject3D: a corner of the cube projected to the screen; a 2D cross is drawn there after the
// scene.
void pictureProject3D() {
  beginScene();
  cmdDrawObjectFrame(kCube, 0);
  Number x = 0, y = 0, depth = 0;
  cmdProject3D(1, 1, 1, x, y, depth);
  endScene();
  cmdDrawLine(x - 8, y, x + 8, y, rgb(255, 255, 255));
  cmdDrawLine(x, y - 8, x, y + 8, rgb(255, 255, 255));
}

// cmdUnproject3D: the screen point (120, 30) at depth 0.95 taken back into the scene; the 3D point
// drawn there lands in the middle of the 2D cross.
void pictureUnproject3D() {
  beginScene();
  cmdDrawObjectFrame(kCube, 0);
  Number x = 0, y = 0, z = 0;
  cmdUnproject3D(120, 30, 0.95, x, y, z);
  cmdSetLight(0, 0, 0, 0, 0, 0, 0, 0, 0);
  cmdDrawPoint3D(x, y, z, 4, rgb(250, 210, 40));
  endScene();
  cmdDrawLine(110, 30, 116, 30, rgb(255, 255, 255));
  cmdDrawLine(124, 30, 130, 30, rgb(255, 255, 255));
  cmdDrawLine(120, 20, 120, 26, rgb(255, 255, 255));
  cmdDrawLine(120, 34, 120, 40, rgb(255, 255, 255));
}

// cmdDrawObject: the two-frame pyramid blended between its frames by t = 0, 0.5 and 1.
void pictureDrawObject() {
  beginScene();
  cmdSetCamera(0, 3, 9, 0, 0, 0);
  for (int i = 0; i < 3; ++i) {
    cmdTranslate(-3 + 3 * i, 0, 0);
    cmdDrawObject(kMorph, 0, 1, 0.5 * i, 0);
  }
  endScene();
}

// cmdDrawObjectFrame: frame 0 (left) and frame 1 (right) of the two-frame pyramid.
void pictureDrawObjectFrame() {
  beginScene();
  cmdSetCamera(0, 3, 7, 0, 0, 0);
  cmdTranslate(-1.5, 0, 0);
  cmdDrawObjectFrame(kMorph, 0);
  cmdTranslate(1.5, 0, 0);
  cmdDrawObjectFrame(kMorph, 1);
  endScene();
}

// cmdLoadObject: the pyramid loaded from its text model file into slot 5, frame 1 drawn.
void pictureLoadObject() {
  beginScene();
  cmdLoadObject("morph.ddd", 5);
  cmdRotate(30, 0, 1, 0);
  cmdDrawObjectFrame(5, 1);
  endScene();
}

// cmdSaveObject: the sphere saved as a binary model and loaded back into slot 6.
void pictureSaveObject() {
  beginScene();
  cmdSaveObject("sphere.bin", kSphere);
  cmdLoadObject("sphere.bin", 6);
  cmdDrawObjectFrame(6, 0);
  endScene();
}

// cmdStartObject, cmdAddVertex, cmdNewStrip, cmdEndObject: an object built in slot 7 from two
// strips with a colour per vertex: a twisted ribbon and a fan-like band.
void pictureStartObject() {
  beginScene();
  cmdStartObject(7);
  for (int i = 0; i <= 10; ++i) {
    const double a = i * kPi / 10;
    const Number colour = rgb(255 - 20 * i, 60 + 18 * i, 120);
    cmdAddVertex(-2 + 0.4 * i, 0.6 * std::cos(a), 0.6 * std::sin(a), 0, 0, colour);
    cmdAddVertex(-2 + 0.4 * i, -0.6 * std::cos(a), -0.6 * std::sin(a), 0, 0, colour);
  }
  cmdNewStrip();
  for (int i = 0; i <= 6; ++i) {
    cmdAddVertex(-2 + 0.66 * i, -1.2, 1.2, 0, 0, rgb(60, 200, 230));
    cmdAddVertex(-2 + 0.66 * i, -1.6 + 0.1 * i, 0.4, 0, 0, rgb(40, 90, 200));
  }
  cmdEndObject();
  cmdDrawObjectFrame(7, 0);
  endScene();
}

// cmdStartPolygon, cmdAddPolygonVertex, cmdDrawPolygon: the card as the texture of a four-sided
// polygon drawn as a fan with the scene's matrices: positions in whole scene units, y counted
// downwards; texture positions in the sprite's pixels; a colour per corner.
void pictureStartPolygon() {
  beginScene();
  cmdSetCamera(0, 0, 8, 0, 0, 0);
  cmdSetLight(0, 0, 0, 0, 0, 0, 0, 0, 0);
  cmdStartPolygon(kCard);
  cmdAddPolygonVertex(-3, -2, 0, 0, rgb(255, 255, 255));
  cmdAddPolygonVertex(3, -2, 48, 0, rgb(255, 200, 120));
  cmdAddPolygonVertex(2, 2, 48, 48, rgb(120, 255, 120));
  cmdAddPolygonVertex(-2, 2, 0, 48, rgb(120, 160, 255));
  cmdDrawPolygon();
  endScene();
}

// cmdDrawText3D: font 2 at a point of the scene, each glyph 16 x 0.03 units wide, and flat on the
// screen at the projected point of (-1, 1.2, 0) (size 0). In the scene the glyphs come from the font's
// sheet loaded as sprite 65520 + font, which the game loads itself; black is not left out there.
void pictureDrawText3D() {
  beginScene();
  cmdSetLight(0, 0, 0, 0, 0, 0, 0, 0, 0);
  cmdLoadSprite(65520 + 2, "bigfont.bmp");
  cmdSetFont(2);
  cmdDrawText3D("in 3D", 0, -0.6, 1, 0.03);
  cmdDrawText3D("flat", -1, 1.2, 0, 0);
  endScene();
}

struct Picture {
  const char* name;
  void (*draw)();
};

const Picture kPictures[] = {
    {"cmdLoadSprite", pictureLoadSprite},
    {"cmdGrabSprite", pictureGrabSprite},
    {"cmdDrawSprite", pictureDrawSprite},
    {"cmdDrawSpriteStretched", pictureDrawSpriteStretched},
    {"cmdDrawSpriteZoomed", pictureDrawSpriteZoomed},
    {"cmdDrawSpriteRotated", pictureDrawSpriteRotated},
    {"cmdDrawSpriteRotoZoom", pictureDrawSpriteRotoZoom},
    {"cmdSetBlendMode", pictureSetBlendMode},
    {"cmdLoadFont", pictureLoadFont},
    {"cmdSetFont", pictureSetFont},
    {"cmdPrintText", picturePrintText},
    {"cmdPrintNumber", picturePrintNumber},
    {"cmdSetPixel", pictureSetPixel},
    {"cmdDrawLine", pictureDrawLine},
    {"cmdFillRect", pictureFillRect},
    {"cmdSaveScreen", pictureSaveScreen},
    {"cmdSaveSprite", pictureSaveSprite},
    {"cmdSetViewport", pictureSetViewport},
    {"cmdLoadBackground", pictureLoadBackground},
    {"cmdClearBackground", pictureClearBackground},
    {"cmdGrabBackground", pictureGrabBackground},
    {"cmdBeginScene3D", pictureBeginScene3D},
    {"cmdClearDepth", pictureClearDepth},
    {"cmdSetCamera", pictureSetCamera},
    {"cmdSetCameraUp", pictureSetCameraUp},
    {"cmdSetCulling", pictureSetCulling},
    {"cmdSetLight", pictureSetLight},
    {"cmdSetHeadlight", pictureSetHeadlight},
    {"cmdSetEffectVariant", pictureSetEffectVariant},
    {"cmdSetTextureScroll", pictureSetTextureScroll},
    {"cmdSetTexture3D", pictureSetTexture3D},
    {"cmdPushTransform", picturePushTransform},
    {"cmdTranslate", pictureTranslate},
    {"cmdScale", pictureScale},
    {"cmdRotate", pictureRotate},
    {"cmdMultMatrix", pictureMultMatrix},
    {"cmdDrawLine3D", pictureDrawLine3D},
    {"cmdDrawPoint3D", pictureDrawPoint3D},
    {"cmdDrawAxes", pictureDrawAxes},
    {"cmdDrawSprite3D", pictureDrawSprite3D},
    {"cmdProject3D", pictureProject3D},
    {"cmdUnproject3D", pictureUnproject3D},
    {"cmdDrawObject", pictureDrawObject},
    {"cmdDrawObjectFrame", pictureDrawObjectFrame},
    {"cmdLoadObject", pictureLoadObject},
    {"cmdSaveObject", pictureSaveObject},
    {"cmdStartObject", pictureStartObject},
    {"cmdStartPolygon", pictureStartPolygon},
    {"cmdDrawText3D", pictureDrawText3D},
};

// Every picture starts from a black screen with no background, the built-in font, plain blending,
// the whole screen as the viewport and fresh per-frame state.
void resetDrawing() {
  cmdSetViewport(0, 0, 320, 240);
  cmdSetBlendMode(0);
  cmdSetFont(0);
  cmdClearBackground();
  cmdPresentFrame();
}

// cmdFadeToImage: the backdrop picture faded in from black: the screen as the fade starts, a third
// and two thirds of the way, and at its end.
void pictureFadeToImage() { cmdFadeToImage("backdrop.bmp"); }

void referenceMain() {
  cmdSetExitCombo(0);
  cmdLimitFrameRate(50);
  makeFiles();
  if (fadeOnly) {
    cmdFillRect(0, 0, 319, 239, kFadeMarker);
    cmdPresentFrame();
    pictureFadeToImage();
    return;
  }
  std::filesystem::create_directories("pictures");
  for (const Picture& picture : kPictures) {
    resetDrawing();
    picture.draw();
    cmdSetViewport(0, 0, 320, 240);
    cmdGrabSprite(kShot, 0, 0, kPictureWidth, kPictureHeight);
    const std::string file = std::string("pictures/") + picture.name + ".bmp";
    if (cmdSaveSprite(kShot, file.c_str()) == 0) {
      std::fprintf(stderr, "picture-reference: cannot write %s\n", file.c_str());
      cmdEnd();
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--fade") == 0) fadeOnly = true;
  return runEngine(
      argc, argv,
      {.title = "picture-reference", .gameOptions = "  --fade                only the fade, for the frame dumps"},
      referenceMain);
}
