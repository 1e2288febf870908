// Writing a file whole or not at all.
//
// The bytes go to a new temporary file in the target's own folder; only when every write, the
// flush to the disk and the close have succeeded does that file take the target's name (one
// rename, which the system performs completely or not at all). A process killed at any moment, a
// full disk or an I/O error therefore leaves the old file exactly as it was, never a truncated
// one. What is replaced is the file that openFileAnyCase(path, "wb") would write: the exact name
// when it exists, else a case-insensitive match in its folder, else the new name; a link is
// written through to the file it points at. A device (not a regular file) is written directly,
// as there is nothing to replace. Used by the channel writes, the INI and line-document
// write-backs and the file copy.
#pragma once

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
  // read-only, or no temporary file can be made beside it.
  bool begin(const char* path);

  // The stream to write to; null when no replacement is in progress.
  FILE* stream() const { return file; }
  bool isOpen() const { return file != nullptr; }

  // Finishes: flushes and syncs what was written, closes it and puts it in the target's place.
  // False when any step failed (also an earlier write through stream()); the target is then as it
  // was and the temporary file is gone. Nothing is in progress afterwards either way.
  bool commit();

  // Drops everything written; the target stays as it was.
  void abandon();

  // The file being replaced (after begin).
  const std::string& targetPath() const { return target; }

 private:
  FILE* file = nullptr;
  std::string target;
  std::string temporary;  // empty while a device is written directly
};
