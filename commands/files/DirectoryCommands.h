// The directory and file utility commands: existence, size, copy, deletion, directory test,
// working directory and wildcard listings.
//
// Thin wrappers over DirectoryUtilities.h; none raises a runtime error.
#pragma once

#include "runtime/Number.h"
#include "runtime/RuntimeArray.h"
#include "runtime/RuntimeString.h"

// 1 when name opens for reading, else 0.
Number cmdFileExists(const RuntimeString& name);
// The file's size in bytes; 0 when it does not open.
Number cmdFileSize(const RuntimeString& name);
// Copies source to destination; a copy that fails halfway leaves no destination.
void cmdCopyFile(const RuntimeString& source, const RuntimeString& destination);
// Deletes a file or an empty directory: 0 on success, -1 on failure.
Number cmdDeleteFile(const RuntimeString& name);
// 1 when path is a directory, else 0.
Number cmdIsDirectory(const RuntimeString& path);
// Changes the working directory: 1 on success, else 0.
Number cmdSetCurrentDir(const RuntimeString& path);
// The working directory with '/' separators, ending in '/'.
RuntimeString cmdGetCurrentDir();
// The folder to keep the game's saved data in, as a prefix for file names: "" (the program's folder)
// when that is writable, else the user's data folder for the game, $XDG_DATA_HOME/name/ (by
// default ~/.local/share/name/), created on the first call. "" when that cannot be made either.
RuntimeString cmdSaveFolder(const RuntimeString& name);
// Fills names with the working directory's directories, then its files matching pattern; returns
// directory count * 65536 + file count.
Number cmdListDirectory(const RuntimeString& pattern, StringArray& names);
