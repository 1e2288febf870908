// The INI commands of the game: open a settings file, read and write its values.
//
// Thin wrappers over the process-wide IniFile table (files/IniFile.h); they own nothing.
#pragma once

#include "runtime/RuntimeString.h"

// Writes the current table back when it was changed, then loads fileName.
// On failure: a file that cannot be read leaves no table: cmdReadIni then answers "NO_DATA".
void cmdOpenIni(const RuntimeString& fileName);

// The value of key in section, or "NO_DATA" when either is missing or no file is loaded.
// On failure: "NO_DATA" when the section or key is missing or no file is loaded.
RuntimeString cmdReadIni(const RuntimeString& section, const RuntimeString& key);

// Sets key in section to value; an empty value deletes the key, an empty key the whole section.
// On failure: does not fail; the change is written when the file is written back.
void cmdWriteIni(const RuntimeString& section, const RuntimeString& key, const RuntimeString& value);
