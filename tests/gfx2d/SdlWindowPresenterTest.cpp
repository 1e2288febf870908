// The SDL window presenter on SDL's dummy video driver: scale choice, scaled pixels, screenshots.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "PictureFiles.h"
#include "TestFolder.h"
#include "gfx2d/ImageLoader.h"
#include "gfx2d/host/SdlWindowPresenter.h"

namespace {

TEST(SdlWindowPresenterScale, LargestWholeFactorThatFits) {
  struct Case {
    int32_t desktopW, desktopH, expected;
  };
  for (const Case& c : {Case{1920, 1080, 4}, Case{1280, 1024, 4}, Case{1280, 800, 3}, Case{800, 600, 2},
                        Case{640, 480, 2}, Case{639, 480, 1}, Case{3840, 2160, 8}, Case{0, 0, 2}}) {
    SCOPED_TRACE(c.desktopW);
    EXPECT_EQ(SdlWindowPresenter::chooseScale(320, 240, c.desktopW, c.desktopH), c.expected);
  }
}

TEST(SdlWindowPresenter, ShowsScaledFramesAndSavesScreenshots) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  SdlWindowPresenter presenter("Window test");
  ASSERT_TRUE(presenter.open(320, 240));
  const int32_t s = presenter.scale();
  ASSERT_GE(s, 1);
  std::vector<uint16_t> frame(320 * 240, 0);
  frame[1 * 320 + 2] = 0xF800;  // red at (2, 1)
  frame[239 * 320 + 319] = 0xFFFF;
  presenter.show(frame.data(), 320, 240);

  SDL_Surface* window = SDL_GetVideoSurface();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->w, 320 * s);
  auto pixelOf = [&](int32_t x, int32_t y) {
    Uint32 v = 0;
    std::memcpy(&v, static_cast<uint8_t*>(window->pixels) + y * window->pitch + x * window->format->BytesPerPixel,
                window->format->BytesPerPixel);
    Uint8 r, g, b;
    SDL_GetRGB(v, window->format, &r, &g, &b);
    return std::array<int, 3>{r, g, b};
  };
  for (int32_t k = 0; k < s; ++k) {
    EXPECT_EQ(pixelOf(2 * s + k, 1 * s + k)[0], 255) << "each frame pixel covers s x s window pixels";
  }
  EXPECT_EQ(pixelOf(2 * s - 1, 1 * s)[0], 0);
  EXPECT_EQ((pixelOf(320 * s - 1, 240 * s - 1)), (std::array<int, 3>{255, 255, 255}));

  const TestFolder folder;
  ASSERT_FALSE(folder.root().empty());
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(folder.root().c_str()), 0);
  char here[4096];  // the folder as the system names it (the temporary folder may be a link)
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  testing::internal::CaptureStderr();
  const std::string first = presenter.saveScreenshot();
  const std::string second = presenter.saveScreenshot();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(first, "screenshot-001.bmp");
  EXPECT_EQ(second, "screenshot-002.bmp") << "an existing screenshot is never overwritten";
  EXPECT_NE(said.find(std::string("Screenshot saved to ") + here + "/screenshot-001.bmp"), std::string::npos) << said;
  RgbaImage shot;
  ASSERT_TRUE(loadBmp(shot, first.c_str(), -1));
  EXPECT_EQ(shot.width, 320);
  EXPECT_EQ(shot.rgba[(1 * 320 + 2) * 4], 0xF8);
  ASSERT_EQ(chdir(previous), 0);

  presenter.toggleFullscreen();
  EXPECT_TRUE(presenter.fullscreen());
  presenter.toggleFullscreen();
  EXPECT_FALSE(presenter.fullscreen());

  // The same through the window's keys, as the input side passes them on.
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_F11;
  presenter.handleWindowEvent(key);
  EXPECT_TRUE(presenter.fullscreen());
  key.type = SDL_KEYUP;
  presenter.handleWindowEvent(key);
  EXPECT_TRUE(presenter.fullscreen()) << "only a press toggles";
  key.type = SDL_KEYDOWN;
  presenter.handleWindowEvent(key);
  EXPECT_FALSE(presenter.fullscreen());
}

// Where the program's folder cannot be written (an installed game), F12's screenshot goes to the
// user's data folder for the program instead of being lost. The folder here is one removed from
// under the program, which not even root can write into.
TEST(SdlWindowPresenter, ScreenshotsGoToTheDataFolderWhenTheProgramFolderIsNotWritable) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  SdlWindowPresenter presenter("Window test", "window-test");
  ASSERT_TRUE(presenter.open(320, 240));
  std::vector<uint16_t> frame(320 * 240, 0);
  frame[0] = 0xF800;
  presenter.show(frame.data(), 320, 240);

  const TestFolder goneFolder;
  const TestFolder dataFolder;
  ASSERT_FALSE(goneFolder.root().empty());
  ASSERT_FALSE(dataFolder.root().empty());
  const char* gone = goneFolder.root().c_str();
  const char* data = dataFolder.root().c_str();
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  const char* oldDataHome = std::getenv("XDG_DATA_HOME");
  const std::string keptDataHome = oldDataHome != nullptr ? oldDataHome : "";
  setenv("XDG_DATA_HOME", data, 1);
  ASSERT_EQ(chdir(gone), 0);
  ASSERT_EQ(rmdir(gone), 0);
  testing::internal::CaptureStderr();
  const std::string saved = presenter.saveScreenshot();
  const std::string said = testing::internal::GetCapturedStderr();
  ASSERT_EQ(chdir(previous), 0);
  if (oldDataHome != nullptr)
    setenv("XDG_DATA_HOME", keptDataHome.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");

  const std::string expected = std::string(data) + "/window-test/screenshot-001.bmp";
  EXPECT_EQ(saved, expected);
  EXPECT_NE(said.find("Screenshot saved to " + expected), std::string::npos) << said;
  RgbaImage shot;
  EXPECT_TRUE(loadBmp(shot, expected.c_str(), -1));
  EXPECT_EQ(shot.rgba[0], 0xF8);
}

// A still picture is not scaled and sent again every frame: only rows that changed are drawn, and an
// uncovered window gets the whole frame back.
TEST(SdlWindowPresenter, RedrawsOnlyTheRowsThatChanged) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  SdlWindowPresenter presenter("Window test");
  ASSERT_TRUE(presenter.open(320, 240));
  const int32_t s = presenter.scale();
  SDL_Surface* window = SDL_GetVideoSurface();
  ASSERT_NE(window, nullptr);
  const int bytes = window->format->BytesPerPixel;
  auto at = [&](int32_t frameX, int32_t frameY) {
    return static_cast<uint8_t*>(window->pixels) + frameY * s * window->pitch + frameX * s * bytes;
  };
  auto isBlue = [&](int32_t frameX, int32_t frameY) {
    Uint32 v = 0;
    std::memcpy(&v, at(frameX, frameY), bytes);
    Uint8 r, g, b;
    SDL_GetRGB(v, window->format, &r, &g, &b);
    return r == 0 && g == 0 && b == 255;
  };
  std::vector<uint16_t> frame(320 * 240, 0x001F);  // blue
  presenter.show(frame.data(), 320, 240);
  ASSERT_TRUE(isBlue(5, 10));

  // Marks in the window that only a redraw of their row would remove.
  std::memset(at(5, 10), 0, bytes);
  std::memset(at(5, 100), 0, bytes);
  presenter.show(frame.data(), 320, 240);
  EXPECT_FALSE(isBlue(5, 10)) << "an unchanged frame is not drawn again";
  EXPECT_FALSE(isBlue(5, 100));

  frame[100 * 320 + 300] = 0xF800;
  presenter.show(frame.data(), 320, 240);
  EXPECT_TRUE(isBlue(5, 100)) << "a changed row is drawn whole";
  EXPECT_FALSE(isBlue(5, 10)) << "other rows are left alone";

  SDL_Event expose{};
  expose.type = SDL_VIDEOEXPOSE;
  presenter.handleWindowEvent(expose);
  EXPECT_TRUE(isBlue(5, 10)) << "an uncovered window gets the whole frame";
}

}  // namespace
