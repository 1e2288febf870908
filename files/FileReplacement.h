// Writing a file whole or not at all.
//
// Normally the bytes go to a new temporary file in the target's own folder; only when every write,
// the flush to the disk and the close have succeeded does that file take the target's name (one
// rename, which the system performs completely or not at all). A process killed at any moment, a
// full disk or an I/O error therefore leaves the old file exactly as it was, never a truncated
// one.
//
// Where a new file cannot stand in for the old one, the old file is written in place instead: when
// its folder cannot take a new file (a shared install the user may not write), when the new file
// could not be given the old one's owner and group (a record shared by a group), and when the file
// has further hard links (a rename would split them). Then the new bytes are first collected
// apart; only when they are complete is a copy of the old contents made and synced (beside the
// file, or in the temporary folder when its folder cannot take it), the file overwritten and the
// copy removed. A failed overwrite puts the old contents back at once; one cut off by the end of
// the process is put back by the next reader or writer of the file (restoreInterruptedWrite).
//
// What is replaced is the file that openFileAnyCase(path, "wb") would write: the exact name when
// it exists, else a case-insensitive match in its folder, else the new name. A symbolic link is
// written through to the file it points at, also when that file does not exist yet. A device (not
// a regular file) is written directly, as there is nothing to replace. The target's folder is held
// open from begin to commit, so a change of the working folder in between changes nothing. Used by
// the channel writes, the INI and line-document write-backs and the file copy.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

class FileReplacement {
 public:
  FileReplacement() = default;
  // Abandons a replacement that was not committed.
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Starts replacing the file that openFileAnyCase(path, "wb") writes, printing the same lines.
  // False when it cannot be written: a folder, pipe or socket stands there, the file is
  // read-only, or no new file can be made where there is none yet. Temporary files that killed
  // writers left beside the target are removed here.
  bool begin(const char* path);

  // The stream to write to; null when no replacement is in progress.
  FILE* stream() const { return file; }
  bool isOpen() const { return file != nullptr; }

  // Finishes: flushes and syncs what was written and puts it in the target's place. False when
  // any step failed (also an earlier write through stream()); the target is then as it was and no
  // temporary file is left. Nothing is in progress afterwards either way.
  bool commit();

  // Drops everything written; the target stays as it was.
  void abandon();

  // The file being replaced (after begin).
  const std::string& targetPath() const { return target; }
  // Whether the target is overwritten in place rather than replaced (after begin).
  bool writesInPlace() const { return inPlace; }

 private:
  bool commitInPlace(FILE* contents);
  void closeFolder();

  FILE* file = nullptr;
  std::string target;
  int folder = -1;            // the target's folder, open from begin to commit
  std::string name;           // the target's name in folder
  std::string temporary;      // the temporary file's name in folder; empty when there is none
  bool inPlace = false;       // the target is overwritten; file collects the new contents apart
  char* collected = nullptr;  // the collected contents (in place)
  size_t collectedSize = 0;
  dev_t targetDevice = 0;  // the target as begin found it (in place)
  ino_t targetInode = 0;
};

// Puts back the old contents of path when an in-place write of it was cut off (its writer is gone
// and the kept copy of the old contents is still there), and removes the copy. Does nothing in
// every other case, including when path cannot be written. Readers of saved files call it before
// they read (openFileAnyCase does).
void restoreInterruptedWrite(const char* path);
