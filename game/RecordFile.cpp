// The record file "rekord.txt": two raw bytes, the fewest attempts as an unsigned 16-bit
// little-endian number. A missing file reads as 999; a file shorter than two bytes, or a failed
// write, ends the program through the file channel's error. It lies in game.saveDir: the program
// folder, or the user's data folder when the game is installed where it cannot write.
#include "game/GameCommands.h"
#include "game/Pairly.h"

namespace {

constexpr Number kRecordChannel = 1;
constexpr Number kNoRecord = 999;

}  // namespace

Number readRecord() {
  Number result = kNoRecord;
  if (cmdOpenFile(kRecordChannel, game.saveDir + "rekord.txt", 1) != 0) {
    result = cmdReadWord(kRecordChannel);
    cmdCloseFile(kRecordChannel);
  }
  return result;
}

void writeRecord(Number value) {
  cmdOpenFile(kRecordChannel, game.saveDir + "rekord.txt", 0);
  cmdWriteWord(kRecordChannel, value);
  cmdCloseFile(kRecordChannel);
}
