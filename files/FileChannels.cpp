// The channel table.
#include "files/FileChannels.h"

#include <sys/stat.h>

#include <cstring>

#include "files/FileResolver.h"
#include "runtime/RuntimeError.h"

FileChannels fileChannels;

FileChannels::~FileChannels() { closeAll(); }

void FileChannels::checkChannel(int channel) {
  if (channel < 0 || channel >= kChannelCount) raiseRuntimeError(kAllocationError);
}

FILE* FileChannels::openFile(int channel) {
  checkChannel(channel);
  if (files[channel] == nullptr) raiseRuntimeError(kChannelIoError);
  return files[channel];
}

bool FileChannels::open(int channel, const char* name, bool forReading) {
  close(channel);
  if (!forReading) {
    if (writers[channel].begin(name)) files[channel] = writers[channel].stream();
    return files[channel] != nullptr;
  }
  FILE* file = openFileAnyCase(name, "rb");
  // A folder opens for reading on this system, but no read of it can succeed.
  struct stat status;
  if (file != nullptr && fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
    std::fclose(file);
    file = nullptr;
  }
  files[channel] = file;
  return file != nullptr;
}

bool FileChannels::closeChannel(int channel) {
  FILE* file = files[channel];
  if (file == nullptr) return true;
  files[channel] = nullptr;
  if (writers[channel].isOpen()) return writers[channel].commit();
  std::fclose(file);
  return true;
}

void FileChannels::close(int channel) {
  checkChannel(channel);
  if (!closeChannel(channel)) raiseRuntimeError(kChannelIoError);
}

void FileChannels::closeAll() {
  for (int channel = 0; channel < kChannelCount; ++channel) closeChannel(channel);
}

void FileChannels::write(int channel, const void* bytes, size_t size) {
  FILE* file = openFile(channel);
  if (size == 0) return;
  if (std::fwrite(bytes, size, 1, file) == 1) return;
  // The file can no longer be completed: drop what was written before the program ends, so that
  // neither the old file nor a partial new one is touched however the end comes.
  if (writers[channel].isOpen()) {
    files[channel] = nullptr;
    writers[channel].abandon();
  }
  raiseRuntimeError(kChannelIoError);
}

void FileChannels::read(int channel, void* bytes, size_t size) {
  FILE* file = openFile(channel);
  if (std::fread(bytes, size, 1, file) != 1) raiseRuntimeError(kChannelIoError);
}

void FileChannels::readLine(int channel, char* line) {
  FILE* file = openFile(channel);
  if (!readTextLine(file, line)) raiseRuntimeError(kChannelIoError);
}
