// Where a fetched body goes: a temporary file beside the target that replaces the target only once
// the whole body is in it, so a failed fetch leaves an existing file as it was.
//
// The target is found as the file layer finds names: the exact path, else an entry of its folder
// whose name matches in any letter case, else the exact path as a new file. A link is followed, so
// the file it points to is replaced and the link stays. A device, or a target in a folder where no
// new file can be made, is written directly, and a failure midway then leaves it partly written. A
// target that cannot be written at all (no such folder, a folder, a file without write permission, a
// pipe or a socket, which the file layer refuses too and whose opening could wait for a reader
// forever) takes the body nowhere: the transfer still runs and counts as done. Every write, the flush to disk and the
// close are checked; a failed one makes the body fail, and the temporary file is removed.
//
// Not owned here: the transfer; it calls write per piece and commit at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class HttpBodyFile {
 public:
  // Decides where the body goes for fileName (null or empty: nowhere) and opens it.
  explicit HttpBodyFile(const char* fileName);
  // Removes the temporary file unless commit succeeded.
  ~HttpBodyFile();
  HttpBodyFile(const HttpBodyFile&) = delete;
  HttpBodyFile& operator=(const HttpBodyFile&) = delete;

  // Appends bytes; false when they could not all be written.
  bool write(const uint8_t* data, size_t size);
  // Flushes and closes the body and puts it in place of the target; false when any of that failed,
  // and then the target is as it was.
  bool commit();

 private:
  void abandon();

  int fd = -1;
  bool failed = false;
  std::string target;     // the file replaced on commit (when temporary is set)
  std::string temporary;  // empty when the body goes straight to the target
};
