// The 8 numbered file channels that programs read and write sequentially. Lines are read through
// the shared text line reader (TextLineReader.h).
//
// Owns the channel table; the cmd... functions live in FileChannelCommands.h. Misuse is fatal:
// a channel number outside 0 to 7 is runtime error 7, a transfer on an empty channel or one that
// does not move the whole item is runtime error 3, and so is a written file that cannot be
// completed when it is closed. A channel opened for writing replaces its file whole when it is
// closed (FileReplacement): until then, and if anything fails, the old file stays as it was. The
// process-wide table (fileChannels) is a static object whose destructor, the exit clean-up, closes
// every open channel.
#pragma once

#include <cstddef>
#include <cstdio>

#include "files/FileReplacement.h"
#include "files/TextLineReader.h"

class FileChannels {
 public:
  static constexpr int kChannelCount = 8;

  FileChannels() = default;
  ~FileChannels();
  FileChannels(const FileChannels&) = delete;
  FileChannels& operator=(const FileChannels&) = delete;

  // Closes the channel, then opens name on it ("rb" for reading, else "wb"). False when the file
  // does not open, or is a folder opened for reading; the channel is then empty.
  bool open(int channel, const char* name, bool forReading);

  // Closes the channel; an empty channel is left as it is. A written file that cannot be
  // completed (flush, close or replacement failed) is runtime error 3; the old file stays.
  void close(int channel);

  // Writes size bytes as one item.
  void write(int channel, const void* bytes, size_t size);

  // Reads exactly size bytes.
  void read(int channel, void* bytes, size_t size);

  // Reads one line into line (kLineBufferSize bytes); end of file is runtime error 3.
  void readLine(int channel, char* line);

  // Closes every channel, completing written files as far as possible without raising errors
  // (the exit clean-up).
  void closeAll();

  bool isOpen(int channel) const { return channel >= 0 && channel < kChannelCount && files[channel] != nullptr; }

 private:
  // The open file of channel, after the channel checks (never returns null).
  FILE* openFile(int channel);
  static void checkChannel(int channel);
  // Closes the channel; false when a written file could not be completed.
  bool closeChannel(int channel);

  FILE* files[kChannelCount] = {};
  // The replacement behind each channel open for writing.
  FileReplacement writers[kChannelCount];
};

// The process-wide channel table that the commands work on.
extern FileChannels fileChannels;
