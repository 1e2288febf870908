// openFileAnyCase and the resolver contexts with their pack-file lookup.
//
// A pack hit is inflated into a temporary file under tempDirectory, named for the entry and for
// this run ("~sbxWE" + process id + "." + name), so two runs extracting the same entry each have
// their own file. The name is predictable, so it is created exclusively and without following
// links; when that is impossible, or the entry cannot be read or inflated at all, the lookup fails
// as a name that is not in the pack does. While it is pending, the extraction is held under a
// shared lock: that tells the ones killed runs left behind (removeStalePackExtractions) from the
// ones living runs still own, and no run removes a file that another holds.
#include "files/FileResolver.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "files/AsciiCase.h"
#include "files/FileReplacement.h"
#include "files/PackFile.h"

namespace {

constexpr int kExtractionNameAttempts = 8;

// Whether path is free for a new extraction, making it so: nothing there, or something that no
// living run holds (a file of an earlier run with our process id, a planted link), which is
// removed; in a sticky directory nobody else's can be. False when a file there is held locked:
// another resolver context of this run still uses it.
bool clearForExtraction(const std::string& path) {
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) return true;
  if (S_ISREG(status.st_mode)) {
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
      close(fd);
      if (held) return false;
    }
  }
  unlink(path.c_str());
  return true;
}

// Creates path as a new file holding bytes and returns its descriptor, which holds a shared lock
// on the file for as long as the extraction lives: the lock tells other runs that its creator is
// still alive (removeStalePackExtractions). -1 when the file cannot be made. The name is
// predictable and the directory shared, so the file must not exist yet and a link there is never
// followed: whatever someone else put under that name stays untouched, and the extraction fails
// instead.
int writeNewFile(const std::string& path, const uint8_t* bytes, size_t size) {
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  flock(fd, LOCK_SH);
  size_t written = 0;
  while (written < size) {
    const ssize_t n = write(fd, bytes + written, size - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  if (written != size) {
    unlink(path.c_str());
    close(fd);
    return -1;
  }
  return fd;
}

// Whether name has the form of an extraction: "~sbx", two capital letters, a non-empty name.
bool isExtractionName(const char* name) {
  return std::strncmp(name, "~sbx", 4) == 0 && name[4] >= 'A' && name[4] <= 'Z' && name[5] >= 'A' && name[5] <= 'Z' &&
         name[6] != '\0';
}

void copyOut(char* out, const char* text) {
  if (out == text) return;
  std::snprintf(out, kResolvedPathSize, "%s", text);
}

}  // namespace

std::string workingFolder() {
  char folder[4096];
  return getcwd(folder, sizeof folder) != nullptr ? folder : "";
}

std::string pathSeenFrom(const std::string& path, const std::string& folder) {
  if (path.empty() || path[0] == '/' || folder.empty() || folder == workingFolder()) return path;
  return folder + "/" + path;
}

std::string systemTemporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  if (folder == nullptr || folder[0] != '/') return "/tmp/";
  std::string path = folder;
  if (path.back() != '/') path += '/';
  return path;
}

namespace {

// Whether path names a pipe or a socket. Opening a pipe waits for its other end, so a pipe put
// where a data file belongs would hang the program; neither can be read or written as a file.
bool isPipeOrSocket(const char* path) {
  struct stat status;
  return stat(path, &status) == 0 && (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode));
}

FILE* openUnlessPipe(const char* path, const char* mode) {
  return isPipeOrSocket(path) ? nullptr : std::fopen(path, mode);
}

// Steps 2 to 5 of the case search after the exact path failed: prints its lines and gives the
// path of the first entry of path's directory whose name matches ignoring case, or "" when none.
std::string searchAnyCase(const char* path) {
  std::printf("fopen(\"%s\", \"rb\") failed\n", path);

  std::string directory = ".";
  std::string fileName = path;
  const char* slash = std::strrchr(path, '/');
  if (slash != nullptr) {
    std::printf("internal error: relative pathname and non-matching case sensitivity\n");
    directory.assign(path, static_cast<size_t>(slash - path));
    fileName = slash + 1;
  }

  std::string matched;
  if (DIR* listing = opendir(directory.c_str())) {
    while (const dirent* entry = readdir(listing)) {
      if (equalIgnoringAsciiCase(entry->d_name, fileName.c_str())) {
        matched = entry->d_name;
        break;
      }
    }
    closedir(listing);
  } else {
    std::printf("cannot read directory %s - watch case sensitivity for directory names!\n", directory.c_str());
  }
  if (matched.empty()) return matched;
  return slash != nullptr ? directory + "/" + matched : matched;
}

FileResolver* dataFileResolver = nullptr;

// A reading handle of the extraction whose descriptor is fd, at its first byte, without opening
// the file again (the descriptor stays the lock holder). Null when none can be made.
FILE* readExtraction(int fd) {
  const int copy = dup(fd);
  if (copy < 0) return nullptr;
  FILE* file = fdopen(copy, "rb");
  if (file == nullptr) {
    close(copy);
    return nullptr;
  }
  if (std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

// Opens a name that needs no pack: on disk or nowhere.
ResolvedFile openOnDisk(const char* name) {
  if (name == nullptr || name[0] == '\0') return ResolvedFile();
  FILE* file = openFileAnyCase(name, "rb");
  return file != nullptr ? ResolvedFile(file, name, false) : ResolvedFile();
}

// Whether the exact path opens for reading (step 1's probe).
bool opensForReading(const char* path) {
  FILE* probe = openUnlessPipe(path, "rb");
  if (probe == nullptr) return false;
  std::fclose(probe);
  return true;
}

}  // namespace

FILE* openFileAnyCase(const char* path, const char* mode) {
  if (path == nullptr || mode == nullptr) return nullptr;
  // The exact path first. For reading, the probe itself is the handle; another mode reopens only
  // a path that exists, so that a case variant is found before a new file is made.
  const bool reading = std::strcmp(mode, "rb") == 0;
  if (reading) {
    if (FILE* file = openUnlessPipe(path, mode)) {
      restoreInterruptedWrite(path);
      return file;
    }
  } else if (opensForReading(path)) {
    if (FILE* file = std::fopen(path, mode)) return file;
  }
  const std::string found = searchAnyCase(path);
  if (!found.empty()) {
    FILE* file = openUnlessPipe(found.c_str(), mode);
    std::printf("can open(\"%s\", \"%s\");\n", found.c_str(), mode);
    if (file != nullptr && reading) restoreInterruptedWrite(found.c_str());
    return file;
  }
  if (std::strcmp(mode, "wb") == 0) return openUnlessPipe(path, mode);
  return nullptr;
}

std::string writePathAnyCase(const char* path) {
  if (opensForReading(path)) return path;
  const std::string found = searchAnyCase(path);
  if (found.empty()) return path;
  std::printf("can open(\"%s\", \"%s\");\n", found.c_str(), "wb");
  return found;
}

FileResolver::~FileResolver() { deletePendingTempFile(); }

void FileResolver::setPackPath(const char* path) {
  packPath = path != nullptr ? path : "";
  packUsable = true;
  deletePendingTempFile();
}

void FileResolver::deletePendingTempFile() {
  if (pendingTempFile.empty()) return;
  std::remove(pendingTempFile.c_str());
  pendingTempFile.clear();
  if (pendingTempLock >= 0) close(pendingTempLock);
  pendingTempLock = -1;
}

ResolvedFile& ResolvedFile::operator=(ResolvedFile&& other) noexcept {
  if (this != &other) {
    close();
    handle = std::exchange(other.handle, nullptr);
    filePath = std::move(other.filePath);
    extracted = other.extracted;
  }
  return *this;
}

void ResolvedFile::close() {
  if (handle != nullptr) std::fclose(handle);
  handle = nullptr;
}

ResolvedFile FileResolver::open(const char* name) {
  deletePendingTempFile();
  if (name == nullptr || name[0] == '\0') return ResolvedFile();
  if (FILE* file = openFileAnyCase(name, "rb")) return ResolvedFile(file, name, false);
  if (!packUsable) {
    std::printf("can't open(0): %s\n", name);
    return ResolvedFile();
  }
  if (packPath.empty()) {
    packUsable = false;
    std::printf("can't open(2): %s\n", name);
    return ResolvedFile();
  }
  FILE* pack = openFileAnyCase(packPath.c_str(), "rb");
  if (pack == nullptr) {
    packUsable = false;
    std::printf("can't open(1): %s\n", name);
    return ResolvedFile();
  }

  const char* tail = name;
  for (const char* p = name; *p != '\0'; ++p)
    if (*p == '/' || *p == '\\') tail = p + 1;
  PackEntry entry;
  std::string packed;
  const PackLookup found = lookUpPackEntry(pack, tail, entry, packed);
  std::fclose(pack);
  if (found == PackLookup::kBadMagic) {
    packUsable = false;
    return ResolvedFile();
  }
  if (found == PackLookup::kFound) {
    PackDecoder decoder;
    if (decoder.decode(reinterpret_cast<const uint8_t*>(packed.data()), packed.size())) {
      // Another context of this run may hold the same entry: then the next name.
      const std::string run = std::to_string(getpid());
      for (int attempt = 1; attempt <= kExtractionNameAttempts; ++attempt) {
        const std::string owner = (attempt == 1 ? run : run + "-" + std::to_string(attempt)) + ".";
        const std::string temp =
            packTempFileName(tempDirectory.c_str(), entry.name, entry.dataOffset, entry.packedSize, owner);
        if (!clearForExtraction(temp)) continue;
        const int lock = writeNewFile(temp, decoder.output(), decoder.outputLength());
        if (lock < 0) break;
        pendingTempFile = temp;
        pendingTempLock = lock;
        return ResolvedFile(readExtraction(lock), temp, true);
      }
    }
  }
  // Not in the pack, an unreadable trailer or directory, or an entry that cannot be extracted.
  std::printf("can't open(3): %s\n", name);
  return ResolvedFile();
}

namespace {

// The path of a found file into out, or out empty.
bool pathOf(const ResolvedFile& found, char* out) {
  // An extraction whose reading handle could not be made still resolves: the caller's own open
  // of the path then decides.
  if (found.path().empty()) {
    out[0] = '\0';
    return false;
  }
  copyOut(out, found.path().c_str());
  return true;
}

}  // namespace

bool FileResolver::resolve(const char* name, char* out) { return pathOf(open(name), out); }

void setDataFileResolver(FileResolver* resolver) { dataFileResolver = resolver; }

ResolvedFile openDataFile(const char* name) {
  return dataFileResolver != nullptr ? dataFileResolver->open(name) : openOnDisk(name);
}

bool resolveFileName(const char* name, char* out) { return pathOf(openDataFile(name), out); }

int removeStalePackExtractions(const char* directory, int minimumAgeSeconds) {
  std::string folder = directory != nullptr ? directory : systemTemporaryFolder();
  if (folder.empty()) return 0;
  if (folder.back() != '/') folder += '/';
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr) return 0;
  const time_t now = std::time(nullptr);
  int removed = 0;
  while (const dirent* entry = readdir(listing)) {
    if (!isExtractionName(entry->d_name)) continue;
    const std::string path = folder + entry->d_name;
    struct stat named;
    if (lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_uid != geteuid()) continue;
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened;
    // Unlocked means no living run holds it; the age covers the moment between a run creating
    // the file and locking it, and programs that do not lock at all.
    const bool stale = fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino &&
                       now - opened.st_mtime >= minimumAgeSeconds && flock(fd, LOCK_EX | LOCK_NB) == 0;
    // The name must still be this very file: a run may have made a new one under it meanwhile.
    struct stat again;
    if (stale && lstat(path.c_str(), &again) == 0 && again.st_dev == opened.st_dev && again.st_ino == opened.st_ino &&
        unlink(path.c_str()) == 0)
      ++removed;
    close(fd);
  }
  closedir(listing);
  return removed;
}
