// The INI commands over the process-wide table.
#include "commands/files/IniCommands.h"

#include "files/IniFile.h"

void cmdOpenIni(const RuntimeString& fileName) { iniFile.open(fileName.cStr()); }

RuntimeString cmdReadIni(const RuntimeString& section, const RuntimeString& key) {
  const std::string* value = iniFile.find(section.cStr(), key.cStr());
  // A missing entry comes back as the literal text "NO_DATA", so a stored value of "NO_DATA" looks
  // the same as a missing one.
  return value != nullptr ? RuntimeString(value->c_str()) : RuntimeString("NO_DATA");
}

void cmdWriteIni(const RuntimeString& section, const RuntimeString& key, const RuntimeString& value) {
  iniFile.write(section.cStr(), key.cStr(), value.cStr());
}
