// The INI table, its loader and its write-back.
//
// File format read by loadFrom:
//   - Lines are read through the shared text line reader: 1023 bytes at a time (a longer line
//     continues as the next line), cut at the first line feed and a carriage return right before
//     it. A NUL byte ends a line's text.
//   - Leading spaces, tabs, CR and LF are skipped; an empty line is ignored; a line starting with
//     ';' is a comment (nowhere else is ';' special).
//   - "[name]" starts a section: the name runs to the first blank, '=' or the end of the line, and
//     a ']' right before that end is dropped. "[]" keeps the current section. A header followed by
//     no entry produces no section; entries before any header belong to the section "".
//   - "key=value" (blanks allowed around '='): the key runs to the first blank or '='; the value is
//     the rest of the line after leading blanks, inner and trailing spaces kept, trailing control
//     bytes dropped. Lines without '=' or with nothing after it are ignored. No quoting, no escapes.
// Limits: none beyond memory; every section and entry read is kept, repeated headers and keys too
// (lookups take the first). Nothing in the file is trusted: any byte sequence loads into some
// table, and no line can make the parser read outside its 1024-byte line buffer.
#include "files/IniFile.h"

#include <cstring>

#include "files/AsciiCase.h"
#include "files/FileReplacement.h"
#include "files/FileResolver.h"
#include "files/TextLineReader.h"

IniFile iniFile;

namespace {

bool isSpaceOrLineEnd(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

const char* skipSpace(const char* p) {
  while (isSpaceOrLineEnd(*p)) ++p;
  return p;
}

// End of a section name or key: the first blank, '=' or the end of the text.
const char* endOfWord(const char* p) {
  while (*p != '\0' && *p != '=' && !isSpaceOrLineEnd(*p)) ++p;
  return p;
}

// The state of one load: the section being read and its entries collected so far.
struct Collector {
  std::vector<IniSection>& sections;
  std::string currentName;
  std::vector<IniEntry> collected;

  void flush() {
    if (collected.empty()) return;
    sections.push_back(IniSection{currentName, std::move(collected)});
    collected.clear();
  }

  void header(const char* p) {
    flush();
    p = skipSpace(p + 1);
    const char* end = endOfWord(p);
    if (end > p && end[-1] == ']') --end;
    if (end > p) currentName.assign(p, end);
  }

  void entry(const char* line) {
    const char* keyEnd = endOfWord(line);
    if (*keyEnd == '\0') return;
    const char* p = skipSpace(keyEnd);
    if (*p != '=') return;
    p = skipSpace(p + 1);
    if (*p == '\0') return;
    const char* valueEnd = p + std::strlen(p);
    while (valueEnd > p && static_cast<unsigned char>(valueEnd[-1]) < 0x20) --valueEnd;
    collected.push_back(IniEntry{std::string(line, keyEnd), std::string(p, valueEnd)});
  }

  void line(const char* text) {
    const char* p = skipSpace(text);
    if (*p == '\0' || *p == ';') return;
    if (*p == '[') {
      header(p);
    } else {
      entry(p);
    }
  }
};

}  // namespace

IniFile::~IniFile() { writeBack(); }

void IniFile::open(const char* name) {
  if (changed) writeBack();
  load(name);
}

void IniFile::clear() {
  sections.clear();
  changed = false;
  extracted = false;
  fileName.clear();
  loadFolder.clear();
}

void IniFile::load(const char* name) {
  clear();
  if (name == nullptr) name = "";
  const ResolvedFile file = openDataFile(name);
  // The write-back goes to the file that was read; a pack extraction is never written back.
  fileName = file.path().empty() ? name : file.path();
  loadFolder = workingFolder();
  extracted = file.packExtraction();
  if (!file) return;
  loadFrom(file.file());
}

void IniFile::loadFrom(FILE* file) {
  Collector collector{sections, std::string(), {}};
  char line[kLineBufferSize];
  while (readTextLine(file, line)) collector.line(line);
  collector.flush();
}

const IniSection* IniFile::findSection(const char* name) const {
  for (const IniSection& section : sections)
    if (equalIgnoringAsciiCase(section.name.c_str(), name)) return &section;
  return nullptr;
}

IniSection* IniFile::findSection(const char* name) {
  return const_cast<IniSection*>(static_cast<const IniFile*>(this)->findSection(name));
}

const std::string* IniFile::find(const char* section, const char* key) const {
  const IniSection* found = findSection(section);
  if (found == nullptr) return nullptr;
  for (const IniEntry& entry : found->entries)
    if (equalIgnoringAsciiCase(entry.key.c_str(), key)) return &entry.value;
  return nullptr;
}

void IniFile::write(const char* section, const char* key, const char* value) {
  if (key[0] == '\0') {
    // Deleting a section is a change like any other: without the flag the deletion would never
    // reach the file.
    IniSection* doomed = findSection(section);
    if (doomed == nullptr) return;
    if (doomed != &sections.back()) *doomed = std::move(sections.back());
    sections.pop_back();
    changed = true;
    return;
  }
  IniSection* target = findSection(section);
  if (target == nullptr) target = &sections.emplace_back(IniSection{section, {}});
  std::vector<IniEntry>& entries = target->entries;
  IniEntry* entry = nullptr;
  for (IniEntry& candidate : entries) {
    if (equalIgnoringAsciiCase(candidate.key.c_str(), key)) {
      entry = &candidate;
      break;
    }
  }
  if (entry == nullptr) {
    entries.push_back(IniEntry{key, value});
  } else if (value[0] != '\0') {
    entry->value = value;
  } else {
    // Deletion moves the last entry into the gap, as the table always has.
    if (entry != &entries.back()) *entry = std::move(entries.back());
    entries.pop_back();
  }
  changed = true;
}

void IniFile::writeTo(FILE* file) const {
  for (const IniSection& section : sections) {
    std::fputs("[", file);
    std::fputs(section.name.c_str(), file);
    std::fputs("]\r\n", file);
    for (const IniEntry& entry : section.entries) {
      std::fputs(entry.key.c_str(), file);
      std::fputs("=", file);
      std::fputs(entry.value.c_str(), file);
      std::fputs("\r\n", file);
    }
  }
}

bool IniFile::writeBack() const {
  if (!changed || fileName.empty() || extracted) return true;
  FileReplacement replacement;
  if (!replacement.begin(pathSeenFrom(fileName, loadFolder).c_str())) return false;
  writeTo(replacement.stream());
  return replacement.commit();
}
