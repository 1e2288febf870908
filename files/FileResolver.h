// Case-insensitive file opening and data-file resolution with the pack-file fallback.
//
// Every file the runtime opens goes through openFileAnyCase (exact path first, then a
// case-insensitive match of the last path component) or resolveFileName (which also looks the name
// up in the pack file and extracts a hit to a temporary file). Both report what they do as lines on
// standard output and never raise an error to the game.
#pragma once

#include <cstdio>
#include <string>

// Size of the caller buffer that resolveFileName writes its path into.
inline constexpr size_t kResolvedPathSize = 512;

// Opens path with mode ("rb" or "wb"), matching the last path component case-insensitively when
// the exact path does not exist. The caller owns and closes the handle. Null when nothing opens;
// a pipe or socket never opens (opening a pipe would wait for a writer or reader).
FILE* openFileAnyCase(const char* path, const char* mode);

// The path that openFileAnyCase(path, "wb") writes: path itself when it opens, else the first
// case-insensitive match in its directory, else path (to be created). Prints the same lines.
std::string writePathAnyCase(const char* path);

// A resolver context: pack-file state and the pending temporary file of the last pack hit.
class FileResolver {
 public:
  FileResolver() = default;
  ~FileResolver();
  FileResolver(const FileResolver&) = delete;
  FileResolver& operator=(const FileResolver&) = delete;

  // Sets the pack file's path, allows pack lookups again and deletes a pending temporary file.
  void setPackPath(const char* path);

  // Decides whether name can be read: true with a path to open in out (kResolvedPathSize bytes;
  // may be the same buffer as name), false with out empty. A file on disk gives name itself; a
  // pack hit is extracted to a temporary file that lives until the next call and gives its path.
  bool resolve(const char* name, char* out);

  // Deletes the pending temporary file, if any.
  void deletePendingTempFile();

  bool packUsable = true;
  std::string packPath;
  std::string pendingTempFile;
  // An open descriptor of the pending temporary file that holds a shared lock on it (-1 when none).
  int pendingTempLock = -1;
  // Where extracted entries go; ends with '/'.
  std::string tempDirectory = "/tmp/";
};

// resolve through the context that every lookup uses (fileResolvers[1]). Without resolver
// contexts (before start-up, in tools and tests) a name resolves when it opens on disk.
bool resolveFileName(const char* name, char* out);

// Removes the pack extractions that killed runs left in directory: regular files of this user
// with the extraction name form ("~sbx", two capital letters, a name) that no living run holds
// locked and that are at least minimumAgeSeconds old. Links, folders, other users' files and
// anything else are left alone. Returns how many were removed.
int removeStalePackExtractions(const char* directory = "/tmp/", int minimumAgeSeconds = 600);
