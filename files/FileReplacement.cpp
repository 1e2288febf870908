// Whole-or-nothing file replacement: through a temporary file and a rename, or in place with a
// kept copy of the old contents.
//
// The temporary file is ".NAME.PID-N" beside the target (NAME cut to stay within the system's
// name length), created exclusively so that nothing already there is ever written, and locked by
// its writer until it is closed. One whose process is gone and that nobody holds is garbage of a
// killed writer; the next replacement of that target removes it. The new file takes the target's
// permission bits and its owner and group when the target exists, else those of a newly created
// file; where the owner or group cannot be given, the target is written in place.
//
// The kept copy of an in-place write is ".NAME.keep" beside the target, or where the folder cannot
// take it ".keep-DEVICE-INODE-NAME" in the temporary folder (the numbers of the target's folder).
// It is created write-only, locked, filled, synced and only then made readable (0600): a readable
// copy holds the whole old contents, a write-only one was cut off before the target was touched. A
// copy nobody holds locked belongs to a writer that is gone. It is found by the name it was
// written under: a reader through another hard link of the file does not see it, and a new file
// made under the name after the old one was removed drops it.
#include "files/FileReplacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "files/FileResolver.h"

namespace {

constexpr size_t kMaxNameInTemporary = 200;
constexpr int kCreateAttempts = 100;
constexpr int kMaxLinkDepth = 40;
constexpr size_t kCopyBlockSize = 65536;
constexpr mode_t kKeptCopyComplete = 0600;

// The folder part of path ("." when it has none) and its last component.
void splitPath(const std::string& path, std::string& folder, std::string& name) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    folder = ".";
    name = path;
  } else {
    folder = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
}

// The file that writing path writes: path itself, or through every symbolic link the file at the
// end of the chain, whether that exists or not. A chain that does not end is given back as a link.
std::string followLinks(std::string path) {
  for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    char to[4096];
    const ssize_t length = readlink(path.c_str(), to, sizeof to);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof to) return path;
    std::string next(to, static_cast<size_t>(length));
    if (next[0] != '/') {
      std::string folder;
      std::string name;
      splitPath(path, folder, name);
      next = folder + "/" + next;
    }
    path = next;
  }
  return path;
}

// The folder as a descriptor: readable (to list and sync it) where possible, else only a handle
// on it (O_PATH), which is enough to create, rename and remove files in it.
int openFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) return fd;
  return open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// Whether the process with this id has ended (and is not this one).
bool processIsGone(long pid) {
  if (pid <= 0 || pid == static_cast<long>(getpid())) return false;
  return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Whether rest is "PID-N" (both decimal); pid receives PID.
bool parseTemporarySuffix(const char* rest, long& pid) {
  char* end = nullptr;
  if (*rest < '0' || *rest > '9') return false;
  pid = std::strtol(rest, &end, 10);
  if (*end != '-' || end[1] < '0' || end[1] > '9') return false;
  std::strtol(end + 1, &end, 10);
  return *end == '\0';
}

// Whether nobody holds the file name in folder locked (taking the lock and giving it back).
bool nobodyHolds(int folder, const char* name) {
  const int fd = openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status;
  const bool free = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return free;
}

// Removes the temporary files ".BASE.PID-N" in folder whose writing process is gone.
void removeStaleTemporaries(int folder, const std::string& base) {
  const int listingFd = dup(folder);
  if (listingFd < 0) return;
  DIR* listing = fdopendir(listingFd);
  if (listing == nullptr) {
    close(listingFd);  // a folder we may only pass through cannot be listed
    return;
  }
  rewinddir(listing);
  const std::string prefix = "." + base + ".";
  while (const dirent* entry = readdir(listing)) {
    long pid = 0;
    if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) != 0 ||
        !parseTemporarySuffix(entry->d_name + prefix.size(), pid) || !processIsGone(pid))
      continue;
    if (nobodyHolds(folder, entry->d_name)) unlinkat(folder, entry->d_name, 0);
  }
  closedir(listing);
}

// Creates ".BASE.PID-N" in folder exclusively, locked; the descriptor, or -1 with errno set.
int createTemporary(int folder, const std::string& base, mode_t mode, std::string& created) {
  static unsigned serial = 0;
  int fd = -1;
  for (int attempt = 0; attempt < kCreateAttempts && fd < 0; ++attempt) {
    created =
        "." + base.substr(0, kMaxNameInTemporary) + "." + std::to_string(getpid()) + "-" + std::to_string(++serial);
    fd = openat(folder, created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    created.clear();
    return -1;
  }
  flock(fd, LOCK_EX);
  return fd;
}

// Gives the new file the old one's owner and group; true when it has them (given or already so).
bool takeOwner(int fd, const struct stat& old) {
  if (fchown(fd, old.st_uid, old.st_gid) == 0) return true;
  struct stat now;
  return fstat(fd, &now) == 0 && now.st_uid == old.st_uid && now.st_gid == old.st_gid;
}

bool writeAllAt(int fd, const char* bytes, size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t n = pwrite(fd, bytes, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

// Makes to's contents those of from: every byte, then the length; synced.
bool copyContents(int from, int to) {
  char block[kCopyBlockSize];
  off_t offset = 0;
  for (;;) {
    const ssize_t n = pread(from, block, sizeof block, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    if (!writeAllAt(to, block, static_cast<size_t>(n), offset)) return false;
    offset += n;
  }
  return ftruncate(to, offset) == 0 && fsync(to) == 0;
}

// The kept copy's name beside the file.
std::string keptNameBeside(const std::string& name) { return "." + name.substr(0, kMaxNameInTemporary) + ".keep"; }

// The kept copy's name in the temporary folder: the file's folder (by its numbers) and name.
std::string keptNameElsewhere(const struct stat& folder, const std::string& name) {
  return ".keep-" + std::to_string(static_cast<unsigned long long>(folder.st_dev)) + "-" +
         std::to_string(static_cast<unsigned long long>(folder.st_ino)) + "-" + name.substr(0, kMaxNameInTemporary);
}

std::string keptNameElsewhere(int folder, const std::string& name) {
  struct stat status;
  return fstat(folder, &status) == 0 ? keptNameElsewhere(status, name) : "";
}

// The temporary folder as a descriptor, for kept copies that cannot lie beside their file.
int openTemporaryFolder() { return openFolder(systemTemporaryFolder()); }

// Makes the kept copy of the file open as target in folder: the descriptor, locked, or -1.
int keepOldContents(int folder, const std::string& keptName, int target) {
  if (keptName.empty()) return -1;
  const int fd = openat(folder, keptName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0200);
  if (fd < 0) return -1;
  flock(fd, LOCK_EX);
  struct stat made;
  struct stat named;
  // The name must still be this file: a reader that found it unlocked for a moment may have
  // removed it as the remains of a cut-off copy.
  if (copyContents(target, fd) && fchmod(fd, kKeptCopyComplete) == 0 && fstat(fd, &made) == 0 &&
      fstatat(folder, keptName.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && made.st_ino == named.st_ino &&
      made.st_dev == named.st_dev)
    return fd;
  unlinkat(folder, keptName.c_str(), 0);
  close(fd);
  return -1;
}

// Puts the kept copy keptName in folder back into the file open as target and removes it, unless
// its writer still holds it. With no target (the file is gone, so the copy belongs to nothing) it
// is only removed. False when the kept copy is there and could not be put back.
bool restoreFromKeptCopy(int folder, const std::string& keptName, int target) {
  if (folder < 0 || keptName.empty()) return true;
  int kept = openat(folder, keptName.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  // One that was cut off while it was made is not readable yet, but can be locked and removed.
  if (kept < 0 && errno == EACCES)
    kept = openat(folder, keptName.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (kept < 0) return true;
  struct stat status;
  struct stat named;
  bool restored = true;
  // Locked: its writer is still at work. The name must still be the copy we hold.
  if (flock(kept, LOCK_EX | LOCK_NB) == 0 && fstat(kept, &status) == 0 && S_ISREG(status.st_mode) &&
      fstatat(folder, keptName.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == status.st_ino) {
    // Not yet readable: cut off while it was made, before the file itself was touched.
    if (target >= 0 && (status.st_mode & 0777) == kKeptCopyComplete) restored = copyContents(kept, target);
    if (restored) unlinkat(folder, keptName.c_str(), 0);
  }
  close(kept);
  return restored;
}

// Puts back the file name in folder (open as target, or -1 when it does not exist) from its kept
// copy, beside it or in the temporary folder, if an in-place write of it was cut off.
void restoreOpenFile(int folder, const std::string& name, int target) {
  restoreFromKeptCopy(folder, keptNameBeside(name), target);
  const int temporaryFolder = openTemporaryFolder();
  restoreFromKeptCopy(temporaryFolder, keptNameElsewhere(folder, name), target);
  if (temporaryFolder >= 0) close(temporaryFolder);
}

}  // namespace

void restoreInterruptedWrite(const char* path) {
  if (path == nullptr) return;
  std::string folder;
  std::string name;
  splitPath(followLinks(path), folder, name);
  // Only when a kept copy is there at all: this runs before every read of a file.
  struct stat status;
  if (stat((folder + "/" + keptNameBeside(name)).c_str(), &status) != 0) {
    if (stat(folder.c_str(), &status) != 0) return;
    if (stat((systemTemporaryFolder() + keptNameElsewhere(status, name)).c_str(), &status) != 0) return;
  }
  if (stat(path, &status) != 0 || !S_ISREG(status.st_mode)) return;
  const int folderFd = openFolder(folder);
  const int target = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (folderFd >= 0 && target >= 0) restoreOpenFile(folderFd, name, target);
  if (target >= 0) close(target);
  if (folderFd >= 0) close(folderFd);
}

FileReplacement::~FileReplacement() { abandon(); }

void FileReplacement::closeFolder() {
  if (folder >= 0) close(folder);
  folder = -1;
}

bool FileReplacement::begin(const char* path) {
  abandon();
  inPlace = false;
  if (path == nullptr) return false;
  target = followLinks(writePathAnyCase(path));
  std::string folderPath;
  splitPath(target, folderPath, name);
  if (name.empty()) return false;
  folder = openFolder(folderPath);
  if (folder < 0) return false;

  struct stat status;
  if (fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode)) {
    closeFolder();  // a chain of links that does not end
    return false;
  }
  const bool exists = fstatat(folder, name.c_str(), &status, 0) == 0;
  if (exists) {
    if (S_ISDIR(status.st_mode) || S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) {
      closeFolder();
      return false;
    }
    if (!S_ISREG(status.st_mode)) {
      const int fd = openat(folder, name.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
      if (file == nullptr && fd >= 0) close(fd);
      closeFolder();
      return file != nullptr;
    }
    if (faccessat(folder, name.c_str(), W_OK, 0) != 0) {
      closeFolder();
      return false;
    }
    const int old = openat(folder, name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (old >= 0) {
      restoreOpenFile(folder, name, old);
      close(old);
    }
    targetDevice = status.st_dev;
    targetInode = status.st_ino;
  }
  removeStaleTemporaries(folder, name.substr(0, kMaxNameInTemporary));
  // A kept copy of a file that has since been removed belongs to nothing now.
  if (!exists) restoreOpenFile(folder, name, -1);

  // A rename would split a file with further hard links from them.
  inPlace = exists && status.st_nlink > 1;
  if (!inPlace) {
    const int fd = createTemporary(folder, name, 0666, temporary);
    if (fd < 0) {
      // A folder that cannot take a new file may still let its files be written.
      if (!exists || (errno != EACCES && errno != EPERM && errno != EROFS)) {
        closeFolder();
        return false;
      }
      inPlace = true;
    } else if (exists && !takeOwner(fd, status)) {
      // The new file would belong to us alone; the others who write the old one could not.
      close(fd);
      unlinkat(folder, temporary.c_str(), 0);
      temporary.clear();
      inPlace = true;
    } else {
      if (exists) fchmod(fd, status.st_mode & 07777);
      file = fdopen(fd, "wb");
      if (file == nullptr) {
        close(fd);
        unlinkat(folder, temporary.c_str(), 0);
        temporary.clear();
        closeFolder();
        return false;
      }
      return true;
    }
  }
  // In place: the new contents are collected in memory until they are complete.
  file = open_memstream(&collected, &collectedSize);
  if (file == nullptr) closeFolder();
  return file != nullptr;
}

bool FileReplacement::commitInPlace(FILE* contents) {
  bool complete = std::ferror(contents) == 0 && std::fflush(contents) == 0;
  const int out = complete ? openat(folder, name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC) : -1;
  struct stat status;
  if (out < 0 || fstat(out, &status) != 0 || !S_ISREG(status.st_mode) || status.st_dev != targetDevice ||
      status.st_ino != targetInode) {
    if (out >= 0) close(out);
    return false;
  }
  // The old contents are kept beside the file, or where the folder cannot take them, in the
  // temporary folder.
  std::string keptName = keptNameBeside(name);
  int keptFolder = folder;
  int kept = keepOldContents(folder, keptName, out);
  if (kept < 0) {
    keptName = keptNameElsewhere(folder, name);
    keptFolder = openTemporaryFolder();
    if (keptFolder >= 0) kept = keepOldContents(keptFolder, keptName, out);
  }
  if (kept >= 0) {
    complete = writeAllAt(out, collected, collectedSize, 0) && ftruncate(out, static_cast<off_t>(collectedSize)) == 0 &&
               fsync(out) == 0;
    // A failed overwrite takes the old contents back; if even that fails, the kept copy stays for
    // the next reader or writer to put back.
    if (complete || copyContents(kept, out)) unlinkat(keptFolder, keptName.c_str(), 0);
    close(kept);
  } else {
    complete = false;
  }
  if (keptFolder >= 0 && keptFolder != folder) close(keptFolder);
  close(out);
  return complete;
}

bool FileReplacement::commit() {
  if (file == nullptr) return false;
  FILE* written = file;
  file = nullptr;
  bool complete = false;
  if (inPlace) {
    complete = commitInPlace(written);
    std::fclose(written);
    std::free(collected);
    collected = nullptr;
    collectedSize = 0;
  } else if (temporary.empty()) {
    // A device: closing it reports what the flush could not.
    complete = std::ferror(written) == 0 && std::fflush(written) == 0;
    if (std::fclose(written) != 0) complete = false;
  } else {
    complete = std::ferror(written) == 0 && std::fflush(written) == 0;
    // Without the sync a power cut right after the rename could leave an empty file under the name.
    if (complete && fsync(fileno(written)) != 0 && errno != EINVAL) complete = false;
    if (std::fclose(written) != 0) complete = false;
    if (complete && renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) complete = false;
    if (!complete) {
      unlinkat(folder, temporary.c_str(), 0);
    } else {
      fsync(folder);  // makes the rename itself durable where the folder can be synced
    }
    temporary.clear();
  }
  inPlace = false;
  closeFolder();
  return complete;
}

void FileReplacement::abandon() {
  if (file != nullptr) {
    std::fclose(file);
    file = nullptr;
  }
  std::free(collected);
  collected = nullptr;
  collectedSize = 0;
  if (!temporary.empty() && folder >= 0) unlinkat(folder, temporary.c_str(), 0);
  temporary.clear();
  inPlace = false;
  closeFolder();
}
