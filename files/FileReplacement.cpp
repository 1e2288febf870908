// Whole-or-nothing file replacement through a temporary file and a rename.
//
// The temporary file is ".NAME.PID-N" beside the target (NAME cut to stay within the system's
// name length), created exclusively so that nothing already there is ever written. It takes the
// target's permission bits (and owner, where allowed) when the target exists, else those of a newly
// created file.
#include "files/FileReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "files/FileResolver.h"

namespace {

constexpr size_t kMaxNameInTemporary = 200;
constexpr int kCreateAttempts = 100;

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

// Makes the rename itself durable; a folder that cannot be synced changes nothing about the result.
void syncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

FileReplacement::~FileReplacement() { abandon(); }

bool FileReplacement::begin(const char* path) {
  abandon();
  if (path == nullptr) return false;
  target = writePathAnyCase(path);

  // Writing through a link writes the file it points at; replace that one.
  struct stat status;
  if (lstat(target.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
    if (char* real = realpath(target.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  }
  const bool exists = stat(target.c_str(), &status) == 0;
  if (exists) {
    if (S_ISDIR(status.st_mode) || S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) return false;
    if (!S_ISREG(status.st_mode)) {
      file = std::fopen(target.c_str(), "wb");
      return file != nullptr;
    }
    if (access(target.c_str(), W_OK) != 0) return false;
  }

  std::string folder;
  std::string name;
  splitPath(target, folder, name);
  if (name.empty()) return false;
  static unsigned serial = 0;
  int fd = -1;
  for (int attempt = 0; attempt < kCreateAttempts && fd < 0; ++attempt) {
    temporary = (folder == "/" ? "" : folder) + "/." + name.substr(0, kMaxNameInTemporary) + "." +
                std::to_string(getpid()) + "-" + std::to_string(++serial);
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    temporary.clear();
    return false;
  }
  if (exists) {
    // The new file takes the old one's place with its permissions, and its owner where we may
    // give it (a run by another user, such as root, would otherwise take the file over).
    if (fchown(fd, status.st_uid, status.st_gid) != 0) {
      // Not allowed: the file belongs to whoever writes it, as any new file does.
    }
    fchmod(fd, status.st_mode & 07777);
  }
  file = fdopen(fd, "wb");
  if (file == nullptr) {
    close(fd);
    unlink(temporary.c_str());
    temporary.clear();
    return false;
  }
  return true;
}

bool FileReplacement::commit() {
  if (file == nullptr) return false;
  FILE* written = file;
  file = nullptr;
  bool complete = std::ferror(written) == 0 && std::fflush(written) == 0;
  if (temporary.empty()) {
    // A device: closing it reports what the flush could not.
    return std::fclose(written) == 0 && complete;
  }
  // Without the sync a power cut right after the rename could leave an empty file under the name.
  if (complete && fsync(fileno(written)) != 0 && errno != EINVAL) complete = false;
  if (std::fclose(written) != 0) complete = false;
  if (complete && std::rename(temporary.c_str(), target.c_str()) != 0) complete = false;
  if (!complete) {
    unlink(temporary.c_str());
  } else {
    std::string folder;
    std::string name;
    splitPath(target, folder, name);
    syncFolder(folder);
  }
  temporary.clear();
  return complete;
}

void FileReplacement::abandon() {
  if (file == nullptr) return;
  std::fclose(file);
  file = nullptr;
  if (!temporary.empty()) unlink(temporary.c_str());
  temporary.clear();
}
