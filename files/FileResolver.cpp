// openFileAnyCase and the resolver contexts with their pack-file lookup.
//
// A pack hit is inflated into a temporary file under tempDirectory. Its name is predictable, so it
// is created exclusively and without following links; when that is impossible, or the entry cannot
// be read or inflated at all, the lookup fails as a name that is not in the pack does.
#include "files/FileResolver.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "files/AsciiCase.h"
#include "files/PackFile.h"
#include "runtime/Services.h"

namespace {

// Creates path as a new file holding bytes. The name is predictable and the directory shared, so
// the file must not exist yet and a link there is never followed: whatever someone else put under
// that name stays untouched, and the extraction fails instead. A stale file of our own (from a run
// that ended without cleaning up) is removed first; in a sticky directory nobody else's can be.
bool writeNewFile(const std::string& path, const uint8_t* bytes, size_t size) {
  unlink(path.c_str());
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t written = 0;
  while (written < size) {
    const ssize_t n = write(fd, bytes + written, size - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  if (close(fd) != 0 || written != size) {
    unlink(path.c_str());
    return false;
  }
  return true;
}

void copyOut(char* out, const char* text) {
  if (out == text) return;
  std::snprintf(out, kResolvedPathSize, "%s", text);
}

}  // namespace

FILE* openFileAnyCase(const char* path, const char* mode) {
  if (path == nullptr || mode == nullptr) return nullptr;
  if (FILE* probe = std::fopen(path, "rb")) {
    std::fclose(probe);
    if (FILE* file = std::fopen(path, mode)) return file;
  }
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

  if (!matched.empty()) {
    const std::string found = slash != nullptr ? directory + "/" + matched : matched;
    FILE* file = std::fopen(found.c_str(), mode);
    std::printf("can open(\"%s\", \"%s\");\n", found.c_str(), mode);
    return file;
  }
  if (std::strcmp(mode, "wb") == 0) return std::fopen(path, mode);
  return nullptr;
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
}

bool FileResolver::resolve(const char* name, char* out) {
  deletePendingTempFile();
  if (name == nullptr || name[0] == '\0') {
    out[0] = '\0';
    return false;
  }
  if (FILE* file = openFileAnyCase(name, "rb")) {
    std::fclose(file);
    copyOut(out, name);
    return true;
  }
  if (!packUsable) {
    std::printf("can't open(0): %s\n", name);
    return false;
  }
  if (packPath.empty()) {
    packUsable = false;
    std::printf("can't open(2): %s\n", name);
    return false;
  }
  FILE* pack = openFileAnyCase(packPath.c_str(), "rb");
  if (pack == nullptr) {
    packUsable = false;
    std::printf("can't open(1): %s\n", name);
    return false;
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
    return false;
  }
  if (found == PackLookup::kFound) {
    PackDecoder decoder;
    const std::string temp = packTempFileName(tempDirectory.c_str(), entry.name, entry.dataOffset, entry.packedSize);
    if (decoder.decode(reinterpret_cast<const uint8_t*>(packed.data()), packed.size()) &&
        writeNewFile(temp, decoder.output(), decoder.outputLength())) {
      pendingTempFile = temp;
      copyOut(out, temp.c_str());
      return true;
    }
  }
  // Not in the pack, an unreadable trailer or directory, or an entry that cannot be extracted.
  std::printf("can't open(3): %s\n", name);
  out[0] = '\0';
  return false;
}

bool resolveFileName(const char* name, char* out) {
  if (fileResolvers[1] != nullptr) return fileResolvers[1]->resolve(name, out);
  if (name == nullptr || name[0] == '\0') {
    out[0] = '\0';
    return false;
  }
  if (FILE* file = openFileAnyCase(name, "rb")) {
    std::fclose(file);
    copyOut(out, name);
    return true;
  }
  out[0] = '\0';
  return false;
}
