// Case-insensitive file opening and data-file resolution with the pack-file fallback.
//
// Every file the runtime opens goes through openFileAnyCase (exact path first, then a
// case-insensitive match of the last path component) or the resolver (which also looks the name up
// in the pack file and extracts a hit to a temporary file). Both report what they do as lines on
// standard output and never raise an error to the game. The resolver hands back the file it found
// already open (ResolvedFile), so a loader reads what was resolved without opening it again. A
// file whose in-place write was cut off is put back (restoreInterruptedWrite) when it is opened for
// reading.
#pragma once

#include <cstdio>
#include <string>
#include <utility>

// Size of the caller buffer that resolveFileName writes its path into.
inline constexpr size_t kResolvedPathSize = 512;

// The folder for temporary files, ending with '/': $TMPDIR when it is an absolute path, else "/tmp/".
std::string systemTemporaryFolder();

// Opens path with mode ("rb" or "wb"), matching the last path component case-insensitively when
// the exact path does not exist. The caller owns and closes the handle. Null when nothing opens;
// a pipe or socket never opens (opening a pipe would wait for a writer or reader).
FILE* openFileAnyCase(const char* path, const char* mode);

// The working folder as an absolute path; empty when it cannot be read.
std::string workingFolder();

// path as seen from folder (a workingFolder() taken earlier): path itself when it is absolute, when
// folder is empty or when folder is still the working folder, else folder + "/" + path. Lets a
// write-back reach the file that was read even after the working folder changed.
std::string pathSeenFrom(const std::string& path, const std::string& folder);

// The path that openFileAnyCase(path, "wb") writes: path itself when it opens, else the first
// case-insensitive match in its directory, else path (to be created). Prints the same lines.
std::string writePathAnyCase(const char* path);

// A data file the resolver found: open for reading at its first byte, with the path it is known
// by (the requested name for a file on disk, the temporary file's path for a pack extraction).
// Owns the handle and closes it; move-only. Empty (false) when nothing was found.
class ResolvedFile {
 public:
  ResolvedFile() = default;
  ResolvedFile(FILE* file, std::string path, bool packExtraction)
      : handle(file), filePath(std::move(path)), extracted(packExtraction) {}
  ResolvedFile(ResolvedFile&& other) noexcept { *this = std::move(other); }
  ResolvedFile& operator=(ResolvedFile&& other) noexcept;
  ResolvedFile(const ResolvedFile&) = delete;
  ResolvedFile& operator=(const ResolvedFile&) = delete;
  ~ResolvedFile() { close(); }

  explicit operator bool() const { return handle != nullptr; }
  FILE* file() const { return handle; }
  const std::string& path() const { return filePath; }
  bool packExtraction() const { return extracted; }
  // Back to the first byte, for a second decoder; false when the stream cannot seek.
  bool rewind() const { return handle != nullptr && std::fseek(handle, 0, SEEK_SET) == 0; }
  void close();

 private:
  FILE* handle = nullptr;
  std::string filePath;
  bool extracted = false;
};

// A resolver context: pack-file state and the pending temporary file of the last pack hit.
class FileResolver {
 public:
  FileResolver() = default;
  ~FileResolver();
  FileResolver(const FileResolver&) = delete;
  FileResolver& operator=(const FileResolver&) = delete;

  // Sets the pack file's path, allows pack lookups again and deletes a pending temporary file.
  void setPackPath(const char* path);

  // Finds name and opens it for reading: a file on disk (its name matched as openFileAnyCase
  // does), else a pack entry extracted to a temporary file that lives until the next call. Empty
  // when neither exists. Deletes the previous call's extraction first. The extraction's name holds
  // this run's process id, so that runs extracting the same entry never meet.
  ResolvedFile open(const char* name);

  // open, for callers that want a path: true with the path in out (kResolvedPathSize bytes; may
  // be the same buffer as name), false with out empty. A file on disk gives name itself; a pack
  // hit gives the temporary file's path.
  bool resolve(const char* name, char* out);

  // Deletes the pending temporary file, if any.
  void deletePendingTempFile();

  bool packUsable = true;
  std::string packPath;
  std::string pendingTempFile;
  // An open descriptor of the pending temporary file that holds a shared lock on it (-1 when none).
  int pendingTempLock = -1;
  // Where extracted entries go; ends with '/'.
  std::string tempDirectory = systemTemporaryFolder();
};

// The resolver context that every data-file lookup uses; start-up installs it and the end sequence
// removes it (null). Without one (before start-up, in tools and tests) a name resolves when it
// opens on disk.
void setDataFileResolver(FileResolver* resolver);

// open through the installed context.
ResolvedFile openDataFile(const char* name);
// resolve through the installed context.
bool resolveFileName(const char* name, char* out);

// Removes the pack extractions that killed runs left in directory (null: the temporary folder):
// regular files of this user with the extraction name form ("~sbx", two capital letters, a name)
// that no living run holds locked and that are at least minimumAgeSeconds old. Links, folders,
// other users' files and anything else are left alone. Returns how many were removed.
int removeStalePackExtractions(const char* directory = nullptr, int minimumAgeSeconds = 600);
