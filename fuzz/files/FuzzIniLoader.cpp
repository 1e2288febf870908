// Fuzzes the INI loader; its file form must settle: a value made only of control bytes loads as
// an empty value, which the file form then drops, but from the second generation on, what a table
// writes loads into a table that writes the same bytes again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "files/IniFile.h"
#include "fuzz/files/MemoryFile.h"

namespace {

std::string fileFormOf(const IniFile& table) {
  char* text = nullptr;
  size_t length = 0;
  FILE* out = open_memstream(&text, &length);
  table.writeTo(out);
  std::fclose(out);
  std::string form(text, length);
  std::free(text);
  return form;
}

// A table loaded from a file form.
std::unique_ptr<IniFile> reloaded(const std::string& form) {
  auto table = std::make_unique<IniFile>();
  MemoryFile input(reinterpret_cast<const uint8_t*>(form.data()), form.size());
  table->loadFrom(input.get());
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryFile input(data, size);
  if (input.get() == nullptr) return 0;
  IniFile table;
  table.loadFrom(input.get());
  // Lookups walk the whole table.
  for (const IniSection& section : table.sections)
    for (const IniEntry& entry : section.entries) table.find(section.name.c_str(), entry.key.c_str());
  const std::string first = fileFormOf(table);
  const std::string second = fileFormOf(*reloaded(first));
  if (fileFormOf(*reloaded(second)) != second) std::abort();
  return 0;
}
