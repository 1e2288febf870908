// Whole-file and directory operations: existence, size, copy, deletion, directory test, working
// directory, and listings of the working directory filtered by a wildcard pattern.
//
// Owns no state. Operations that open files go through openFileAnyCase, so the last component of
// their names may differ in case from the name on disk; those that only ask the system about a
// path (directory test, deletion, directory change) use the name exactly as given. The cmd...
// functions live in DirectoryCommands.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Whether name matches pattern as a whole: '*' any run (also empty), '?' one character other than
// '.', anything else itself with ASCII letters folded. An empty pattern matches nothing.
bool matchesWildcard(const char* name, const char* pattern);

// Whether name opens for reading.
bool fileExists(const char* name);

// The size of the file name opens, as an unsigned 32-bit value; 0 when it does not open.
uint32_t fileSize(const char* name);

// Copies source to destination in 4096-byte blocks. The destination is replaced whole or not at
// all: a copy that fails halfway leaves it as it was (absent, or the old file). A destination
// that is the source itself is left alone. False when nothing was copied.
bool copyFile(const char* source, const char* destination);

// Deletes a file or an empty directory: 0 on success, -1 on failure.
int deleteFile(const char* name);

// Whether path exists and is a directory.
bool isDirectory(const char* path);

// Changes the working directory; true on success.
bool setCurrentDirectory(const char* path);

// The working directory with '/' separators and a trailing '/'; empty when it cannot be read
// within 259 characters.
std::string currentDirectory();

// Lists the working directory in the system's order: every directory (with "." and "..") into
// directories, every other entry whose name matches pattern into files.
void listDirectory(const char* pattern, std::vector<std::string>& directories, std::vector<std::string>& files);

// The folder for a game's saved data, as a prefix for file names: "" (the working directory, which
// is the program's folder) when that is writable; otherwise dataHome/name/ with dataHome the
// user's data folder ($XDG_DATA_HOME when it is an absolute path, else home/.local/share). Empty
// too when neither home nor XDG_DATA_HOME is usable or the name is empty or holds '/', or is a dot
// name. Only chooses; creates nothing.
std::string chooseSaveFolder(const std::string& name, bool programFolderWritable, const char* xdgDataHome,
                             const char* home);

// chooseSaveFolder for this process (XDG_DATA_HOME and HOME), with the chosen folder and its parents
// created (mode 0700 for new ones). "" when the folder cannot be created.
std::string makeSaveFolder(const std::string& name, bool programFolderWritable);

// makeSaveFolder, asking whether the working directory (the program's folder) is writable.
std::string saveFolder(const std::string& name);
