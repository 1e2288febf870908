// The directory and file utility commands over DirectoryUtilities.
#include "commands/files/DirectoryCommands.h"

#include <string>
#include <vector>

#include "files/DirectoryUtilities.h"

Number cmdFileExists(const RuntimeString& name) { return toTruth(fileExists(name.cStr())); }

Number cmdFileSize(const RuntimeString& name) { return fileSize(name.cStr()); }

void cmdCopyFile(const RuntimeString& source, const RuntimeString& destination) {
  copyFile(source.cStr(), destination.cStr());
}

Number cmdDeleteFile(const RuntimeString& name) { return deleteFile(name.cStr()); }

Number cmdIsDirectory(const RuntimeString& path) { return toTruth(isDirectory(path.cStr())); }

Number cmdSetCurrentDir(const RuntimeString& path) { return toTruth(setCurrentDirectory(path.cStr())); }

RuntimeString cmdSaveFolder(const RuntimeString& name) { return RuntimeString(saveFolder(name.cStr()).c_str()); }

RuntimeString cmdGetCurrentDir() { return RuntimeString(currentDirectory().c_str()); }

// Both lists land in one array, directories first and then files, so the caller splits them using
// the packed count that the function returns.
Number cmdListDirectory(const RuntimeString& pattern, StringArray& names) {
  std::vector<std::string> directories;
  std::vector<std::string> files;
  listDirectory(pattern.cStr(), directories, files);
  const size_t count = directories.size() + files.size();
  names.redimension(static_cast<Number>(count));
  RuntimeString* slots = names.storage();
  size_t next = 0;
  for (const std::string& name : directories) slots[next++] = name.c_str();
  for (const std::string& name : files) slots[next++] = name.c_str();
  // Packs both counts into one Number. For example, 3 directories and 12 files give 3 * 65536 + 12
  // = 196620. The quotient by 65536 and the remainder recover the two counts only while the file
  // count stays below 65536.
  return static_cast<Number>(directories.size()) * 65536 + static_cast<Number>(files.size());
}
