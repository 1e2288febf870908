// The INI commands of the game: open a settings file, read and write its values.
//
// Thin wrappers over the process-wide IniFile table (files/IniFile.h); they own nothing.
#pragma once

#include "runtime/RuntimeString.h"

// Writes the current table back when it was changed, then loads fileName.
void cmdOpenIni(const RuntimeString& fileName);

// The value of key in section, or "NO_DATA" when either is missing or no file is loaded.
RuntimeString cmdReadIni(const RuntimeString& section, const RuntimeString& key);

// Sets key in section to value; an empty value deletes the key, an empty key the whole section.
void cmdWriteIni(const RuntimeString& section, const RuntimeString& key, const RuntimeString& value);
