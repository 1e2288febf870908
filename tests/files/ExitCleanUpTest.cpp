// The file layer's exit clean-ups run after the end sequence when it ends the process with a
// normal exit: a changed INI table and line document are written back, open channels flushed.
#include <gtest/gtest.h>

#include <string>

#include "commands/files/FileChannelCommands.h"
#include "commands/files/IniCommands.h"
#include "engine/Startup.h"
#include "tests/files/ScratchDirectory.h"

namespace {

TEST_F(ScratchDirectory, CleanUpsRunAfterTheEndSequence) {
  // Absolute names: the end sequence changes to the program's directory before it exits.
  const std::string ini = (root / "settings.ini").string();
  const std::string lines = (root / "lines.txt").string();
  const std::string channel = (root / "rekord.txt").string();
  writeFile(ini, "[Karten]\nAnz=32\n");
  EXPECT_EXIT(
      {
        cmdOpenIni(ini.c_str());
        cmdWriteIni("Karten", "Anz", "16");
        cmdWriteFileLine(lines.c_str(), 1, "second");
        cmdOpenFile(1, channel.c_str(), 0);
        cmdWriteWord(1, 999);
        endProgram();
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(readFile(ini), "[Karten]\r\nAnz=16\r\n");
  EXPECT_EQ(readFile(lines), "\r\nsecond\r\n");
  EXPECT_EQ(readFile(channel), "\xE7\x03");
}

}  // namespace
