// The INI table: one settings file at a time, loaded into sections of key/value entries, looked
// up without regard to letter case and written back as a whole.
//
// Owns the table, the loader and the write-back; the cmd... functions live in IniCommands.h. The
// process-wide table (iniFile) is a static object: it exists before start-up, and its destructor
// is the exit clean-up that writes a changed table back when the process exits normally.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct IniEntry {
  std::string key;
  std::string value;
};

struct IniSection {
  std::string name;
  std::vector<IniEntry> entries;
};

class IniFile {
 public:
  IniFile() = default;
  ~IniFile();
  IniFile(const IniFile&) = delete;
  IniFile& operator=(const IniFile&) = delete;

  // Writes a changed table back, then loads fileName (resolved through the pack when it is not
  // on disk). A file that cannot be opened leaves the table empty.
  void open(const char* name);

  // Empties the table and loads name; fileName becomes the resolved path, and extracted is set
  // when that path is a pack entry's temporary copy.
  void load(const char* name);

  // Appends the sections read from an open stream to the table (the parser; see IniFile.cpp).
  void loadFrom(FILE* file);

  // The value of key in section, or null when either is missing. The first match wins.
  const std::string* find(const char* section, const char* key) const;

  // Sets, appends or (with an empty value) deletes an entry; an empty key deletes the section.
  // Every change that alters the table sets changed.
  void write(const char* section, const char* key, const char* value);

  // Writes the table to fileName when changed is set, fileName is not empty and the table was not
  // loaded from a pack entry's temporary copy. The file is replaced whole or not at all: false
  // when it could not be written, and then it stays as it was (the change is not reported to
  // the program, which sees no INI failures).
  bool writeBack() const;

  // Writes the table in its file form to an open stream.
  void writeTo(FILE* file) const;

  // Drops the table without writing it back: no sections, changed and extracted cleared, fileName
  // empty.
  void clear();

  std::vector<IniSection> sections;
  std::string fileName;
  // The working folder when fileName was loaded: the write-back goes there, wherever the working
  // folder is by then.
  std::string loadFolder;
  bool changed = false;
  // The table came from the read-only pack through a temporary file under a predictable name in
  // a shared directory. It is never written back: that file is deleted by the next lookup, and
  // whatever stands under its name by then may be someone else's (a link to any file).
  bool extracted = false;

 private:
  IniSection* findSection(const char* name);
  const IniSection* findSection(const char* name) const;
};

// The process-wide INI table that the commands work on.
extern IniFile iniFile;
