// openFileAnyCase and the resolver contexts. The pack-file lookup itself is added with the pack
// reader; until then a name that is not on disk and not switched off fails as "not in the pack".
#include "files/FileResolver.h"

#include <dirent.h>

#include <cstring>

#include "runtime/Services.h"

namespace {

bool equalIgnoringAsciiCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char x = static_cast<unsigned char>(*a);
    unsigned char y = static_cast<unsigned char>(*b);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
    if (x == 0) return true;
  }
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
