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
// the exact path does not exist. The caller owns and closes the handle. Null when nothing opens.
FILE* openFileAnyCase(const char* path, const char* mode);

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
  // Where extracted entries go; ends with '/'.
  std::string tempDirectory = "/tmp/";
};

// resolve through the context that every lookup uses (fileResolvers[1]). Without resolver
// contexts (before start-up, in tools and tests) a name resolves when it opens on disk.
bool resolveFileName(const char* name, char* out);
