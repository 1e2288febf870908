// Loading a picture opens its file once: the resolver hands the file it found down to the
// decoders, which read it from there (a PNG after the BMP decoder gave up on it too). The opens
// are counted by the kernel (inotify), so every open counts, whoever makes it.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "GraphicsFixture.h"
#include "PictureFiles.h"
#include "commands/gfx2d/FontCommands.h"
#include "commands/gfx2d/RendererCommands.h"
#include "commands/gfx2d/SpriteCommands.h"
#include "files/FileResolver.h"

namespace {

enum class Picture { kBmp, kPng };
enum class Load { kSprite, kBackground, kFont };

struct OpenCountCase {
  const char* label;
  Picture picture;
  const char* fileName;   // as stored
  const char* requested;  // as the program names it
  Load load;
};

class PictureOpenCount : public GraphicsFixture, public testing::WithParamInterface<OpenCountCase> {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "open-count-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watcher, 0);
    ASSERT_GE(inotify_add_watch(watcher, folder.c_str(), IN_OPEN), 0);
  }
  void TearDown() override {
    if (watcher >= 0) close(watcher);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    GraphicsFixture::TearDown();
  }

  // Opens of name in the folder since the last call.
  int opensOf(const std::string& name) {
    alignas(inotify_event) char buffer[4096];
    int opens = 0;
    for (;;) {
      const ssize_t got = read(watcher, buffer, sizeof buffer);
      if (got <= 0) break;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if ((event->mask & IN_OPEN) != 0 && event->len > 0 && name == event->name) ++opens;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return opens;
  }

  std::string folder;
  int watcher = -1;
};

TEST_P(PictureOpenCount, OneOpenPerLoad) {
  const OpenCountCase& c = GetParam();
  const std::string stored = folder + "/" + c.fileName;
  // 16 x 8: also a font sheet, of 16 x 8 glyphs of 1 x 1 pixel.
  if (c.picture == Picture::kBmp) {
    writeBytes(stored, bmpBytes(16, 8, 24, {}, std::vector<uint8_t>(16 * 8 * 3, 200)));
  } else {
    writePng(stored, 16, 8, PNG_COLOR_TYPE_RGB, 8, std::vector<uint8_t>(16 * 8 * 3, 200));
  }
  ASSERT_EQ(opensOf(c.fileName), 1) << "the file was written";

  const RuntimeString requested((folder + "/" + c.requested).c_str());
  switch (c.load) {
    case Load::kSprite:
      ASSERT_EQ(cmdLoadSprite(3, requested), 1);
      EXPECT_EQ(renderer->sprites[3].width, 16);
      break;
    case Load::kBackground:
      cmdLoadBackground(requested);
      EXPECT_EQ(renderer->screenSlots[0].width, 16);
      break;
    case Load::kFont:
      cmdLoadFont(2, requested);
      EXPECT_EQ(renderer->font(2).glyphWidth, 1);
      break;
  }
  EXPECT_EQ(opensOf(c.fileName), 1);
}

const OpenCountCase kOpenCountCases[] = {
    {"SpriteBmp", Picture::kBmp, "card.bmp", "card.bmp", Load::kSprite},
    {"SpritePng", Picture::kPng, "card.png", "card.png", Load::kSprite},
    {"SpriteBmpInOtherCase", Picture::kBmp, "card.bmp", "CARD.BMP", Load::kSprite},
    {"SpritePngInOtherCase", Picture::kPng, "card.png", "Card.Png", Load::kSprite},
    {"BackgroundPng", Picture::kPng, "back.png", "back.png", Load::kBackground},
    {"FontBmp", Picture::kBmp, "font.bmp", "font.bmp", Load::kFont},
};

INSTANTIATE_TEST_SUITE_P(Pictures, PictureOpenCount, testing::ValuesIn(kOpenCountCases),
                         [](const testing::TestParamInfo<OpenCountCase>& info) { return info.param.label; });

}  // namespace
