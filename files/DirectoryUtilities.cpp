// Directory and file utilities over the system library, and the wildcard matcher.
#include "files/DirectoryUtilities.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/AsciiCase.h"
#include "files/FileReplacement.h"
#include "files/FileResolver.h"

namespace {

// Copies move at most this many bytes per read and write.
constexpr size_t kCopyBlockSize = 4096;
// getcwd fails when the path and its terminating NUL need more than these bytes, so
// currentDirectory returns empty for paths longer than 259 characters.
constexpr size_t kCurrentDirectorySize = 260;

// The path that openFileAnyCase would open for path, found silently; empty when there is none.
std::string existingPathAnyCase(const char* path) {
  struct stat status;
  // An exact match is taken first; only when stat fails is the directory scanned for the first
  // entry, in readdir order, whose name folds equal.
  if (stat(path, &status) == 0) return path;
  const char* slash = std::strrchr(path, '/');
  // Without '/', the name is looked up in the working directory; otherwise the part before the
  // last slash is the directory, so 'saves/Game.DAT' searches 'saves' for a name folding to
  // 'game.dat'.
  const std::string directory = slash != nullptr ? std::string(path, static_cast<size_t>(slash - path)) : ".";
  const char* fileName = slash != nullptr ? slash + 1 : path;
  std::string found;
  if (DIR* listing = opendir(directory.c_str())) {
    while (const dirent* entry = readdir(listing)) {
      if (equalIgnoringAsciiCase(entry->d_name, fileName)) {
        // The directory part is kept as given; only the last component takes its spelling from the
        // disk.
        found = slash != nullptr ? directory + "/" + entry->d_name : entry->d_name;
        break;
      }
    }
    closedir(listing);
  }
  return found;
}

// Whether the open file and path are one and the same file.
bool isSameFile(FILE* file, const std::string& path) {
  struct stat opened;
  struct stat named;
  // An empty path (no existing destination) or any failed stat counts as a different file;
  // comparing device and inode also catches one file reached by two names.
  if (path.empty() || fstat(fileno(file), &opened) != 0 || stat(path.c_str(), &named) != 0) return false;
  return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

}  // namespace

bool matchesWildcard(const char* name, const char* pattern) {
  // Without this check an empty name would match an empty pattern.
  if (*pattern == '\0') return false;
  const char* retryPattern = nullptr;  // the pattern just after the latest '*'
  const char* retryName = nullptr;     // where that '*' started matching in the name
  while (*name != '\0') {
    if (*pattern == '*') {
      while (*pattern == '*') ++pattern;
      // A run of stars counts as one, and a star that ends the pattern matches the rest of the
      // name at once.
      if (*pattern == '\0') return true;
      // The position after the stars and the current name position are kept so that a later
      // mismatch can retry from here.
      retryPattern = pattern;
      retryName = name;
      continue;
    }
    // '?' takes any one character but '.', so 'a?c' matches 'abc' but not 'a.c'.
    const bool single = *pattern == '?' && *name != '.';
    const bool same =
        *pattern != '\0' && *pattern != '?' &&
        foldAsciiCase(static_cast<unsigned char>(*pattern)) == foldAsciiCase(static_cast<unsigned char>(*name));
    if (single || same) {
      ++pattern;
      ++name;
    } else if (retryPattern != nullptr) {
      // On a mismatch after a star, the star absorbs one more name character and matching restarts
      // after it: for 'abxc' against 'a*c' the star takes 'b', then 'bx', after which 'c' matches.
      pattern = retryPattern;
      name = ++retryName;
    } else {
      // With no star seen yet, the first mismatch is final.
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  // Once the name is used up, only stars may remain, so 'abc' matches 'abc*' but not 'abcd'.
  return *pattern == '\0';
}

bool fileExists(const char* name) {
  FILE* file = openFileAnyCase(name, "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

uint32_t fileSize(const char* name) {
  FILE* file = openFileAnyCase(name, "rb");
  if (file == nullptr) return 0;
  // A failed seek or ftell gives 0, as a missing file does.
  const long size = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : 0;
  std::fclose(file);
  return size > 0 ? static_cast<uint32_t>(size) : 0;
}

bool copyFile(const char* source, const char* destination) {
  FILE* in = openFileAnyCase(source, "rb");
  if (in == nullptr) return false;
  // Replacing the destination when it is the source would lose the very data to be copied.
  if (isSameFile(in, existingPathAnyCase(destination))) {
    std::fclose(in);
    return false;
  }
  // Writes go to out.stream() and reach the destination only through commit; abandon drops them.
  FileReplacement out;
  if (!out.begin(destination)) {
    std::fclose(in);
    return false;
  }
  // The size is measured from the current position, which is then restored; a failed seek leaves
  // size 0, so an empty copy is committed.
  const long start = std::ftell(in);
  long size = 0;
  if (std::fseek(in, 0, SEEK_END) == 0) size = std::ftell(in);
  std::fseek(in, start, SEEK_SET);

  char block[kCopyBlockSize];
  bool complete = true;
  for (long left = size; left > 0 && complete;) {
    // Each pass moves a full block or the remainder, so 10000 bytes go as 4096, 4096 and 1808;
    // with count as the item size, a short read or write counts as failure.
    const size_t count = left < static_cast<long>(kCopyBlockSize) ? static_cast<size_t>(left) : kCopyBlockSize;
    complete = std::fread(block, count, 1, in) == 1 && std::fwrite(block, count, 1, out.stream()) == 1;
    left -= static_cast<long>(count);
  }
  std::fclose(in);
  // A copy that fails leaves the destination as it was: absent, or the old file untouched.
  if (!complete) {
    out.abandon();
    return false;
  }
  return out.commit();
}

int deleteFile(const char* name) { return std::remove(name) == 0 ? 0 : -1; }

bool isDirectory(const char* path) {
  struct stat status;
  return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

bool setCurrentDirectory(const char* path) { return chdir(path) == 0; }

std::string currentDirectory() {
  char buffer[kCurrentDirectorySize];
  if (getcwd(buffer, sizeof buffer) == nullptr) return std::string();
  std::string path = buffer;
  // Backslashes become '/' so that callers can join names with '/'.
  for (char& c : path)
    if (c == '\\') c = '/';
  // The trailing '/' lets file names be appended directly; a root of '/' is returned as it is.
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

void listDirectory(const char* pattern, std::vector<std::string>& directories, std::vector<std::string>& files) {
  // Only the working directory is listed, and isDirectory tests each entry name relative to it;
  // the pattern filters files but never directories.
  DIR* listing = opendir(".");
  if (listing == nullptr) return;
  while (const dirent* entry = readdir(listing)) {
    if (isDirectory(entry->d_name)) {
      directories.emplace_back(entry->d_name);
    } else if (matchesWildcard(entry->d_name, pattern)) {
      files.emplace_back(entry->d_name);
    }
  }
  closedir(listing);
}

std::string chooseSaveFolder(const std::string& name, bool programFolderWritable, const char* xdgDataHome,
                             const char* home) {
  if (programFolderWritable) return "";
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return "";
  std::string dataHome;
  // Relative values of XDG_DATA_HOME or HOME are ignored.
  if (xdgDataHome != nullptr && xdgDataHome[0] == '/') {
    dataHome = xdgDataHome;
  } else if (home != nullptr && home[0] == '/') {
    dataHome = std::string(home) + "/.local/share";
  } else {
    return "";
  }
  while (dataHome.size() > 1 && dataHome.back() == '/') dataHome.pop_back();
  return dataHome + "/" + name + "/";
}

// access asks whether the working directory can be written.
std::string saveFolder(const std::string& name) { return makeSaveFolder(name, access(".", W_OK) == 0); }

std::string makeSaveFolder(const std::string& name, bool programFolderWritable) {
  const std::string folder =
      chooseSaveFolder(name, programFolderWritable, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  // Make each missing folder on the way, as mkdir -p would.
  for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return "";
  }
  // A prefix that exists as a plain file also gives EEXIST, and this isDirectory check is what
  // rejects it.
  return folder.empty() || isDirectory(folder.c_str()) ? folder : "";
}
