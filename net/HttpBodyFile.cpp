// The fetched body's file: finding the target, the temporary file beside it, and the rename.
#include "net/HttpBodyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/FileResolver.h"

namespace {

// Room left in a folder entry's name for the temporary file's additions.
constexpr size_t kTemporaryNameKept = 200;

bool writeAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Opens path for the body's bytes without ever waiting: a pipe would hold open() until some program
// reads it, so the open does not wait, and a pipe or socket found open is refused (-1), as the file
// layer refuses them. Whatever is opened is then written with ordinary waiting writes.
int openWithoutWaiting(const char* path, int flags, mode_t mode = 0) {
  const int fd = open(path, flags | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  struct stat opened;
  const int status = fcntl(fd, F_GETFL);
  if (fstat(fd, &opened) != 0 || S_ISFIFO(opened.st_mode) || S_ISSOCK(opened.st_mode) || status < 0 ||
      fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

HttpBodyFile::HttpBodyFile(const char* fileName) {
  if (fileName == nullptr || fileName[0] == '\0') return;
  std::string path = writePathAnyCase(fileName);
  struct stat status;
  const bool exists = stat(path.c_str(), &status) == 0;
  if (exists && !S_ISREG(status.st_mode)) {
    // A device cannot be replaced by a rename; it gets the bytes as they come. A pipe or socket gets
    // nothing.
    fd = openWithoutWaiting(path.c_str(), O_WRONLY | O_TRUNC);
    return;
  }
  if (exists) {
    if (char* real = realpath(path.c_str(), nullptr)) {
      path = real;
      std::free(real);
    }
    const int probe = openWithoutWaiting(path.c_str(), O_WRONLY);  // writable at all? (nothing is truncated)
    if (probe < 0) return;
    close(probe);
  }

  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const mode_t mode = exists ? (status.st_mode & 07777) : 0666;
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    std::string candidate = folder + "/." + name.substr(0, kTemporaryNameKept) + "." + std::to_string(getpid()) + "-" +
                            std::to_string(++counter) + ".part";
    fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
      temporary = candidate;
    } else if (errno != EEXIST) {
      break;
    }
  }
  if (fd < 0) {
    // No new file can be made in the folder (no write permission there): the target itself gets the
    // bytes as they come, as when it cannot be replaced; without it nothing can be written.
    fd = openWithoutWaiting(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    return;
  }
  target = path;
  if (exists) {
    // The replacement keeps the old file's mode (the creation mask may have narrowed it) and, where
    // the system lets us (as root), its owner; otherwise it is ours.
    if (fchown(fd, status.st_uid, status.st_gid) != 0) errno = 0;
    fchmod(fd, mode);
  }
}

HttpBodyFile::~HttpBodyFile() { abandon(); }

bool HttpBodyFile::write(const uint8_t* data, size_t size) {
  if (failed) return false;
  if (fd < 0 || size == 0) return true;
  if (!writeAll(fd, data, size)) failed = true;
  return !failed;
}

bool HttpBodyFile::commit() {
  if (failed) {
    abandon();
    return false;
  }
  if (fd < 0) return true;
  // A regular file's bytes must be on the disk before the rename makes them the target's.
  if (!temporary.empty() && fsync(fd) != 0) failed = true;
  const int closing = fd;
  fd = -1;
  if (close(closing) != 0) failed = true;
  if (!failed && !temporary.empty() && std::rename(temporary.c_str(), target.c_str()) != 0) failed = true;
  if (failed) {
    abandon();
    return false;
  }
  temporary.clear();
  return true;
}

void HttpBodyFile::abandon() {
  if (fd >= 0) {
    close(fd);
    fd = -1;
  }
  if (!temporary.empty()) {
    unlink(temporary.c_str());
    temporary.clear();
  }
}
