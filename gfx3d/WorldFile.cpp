// The world file.
//
// Format: INI lines. ';' first on a line starts a comment (the ";DDW" tag is one); "[name]" starts
// a section (the name runs to the first blank, '=' or the line's end; a trailing ']' is dropped);
// "key=value" or "key = value" is an entry, with the value running to the end of the line less
// trailing control bytes; a line with an empty value is skipped. Section and key names compare
// ignoring ASCII case; the first of repeated keys wins. Lines are read at most 1023 bytes at a
// time, as the INI reader does.
// Keys: [textures] count, 1 ... count; [objects] count, 1 ... count, and for object i "ita" and
// "itb" (1-based texture numbers; 0, 1 and a missing key select the first texture).
//
// Limits and trust: the text is in memory and scanned with bounds; counts are read as integers
// (missing keys give 0) and refused beyond kWorldListLimit or below 0, so no count allocates
// much. File names are used as given, relative to the world file's directory; they are not
// trusted to name anything that exists (a missing file is a failed load of that entry).
#include "gfx3d/WorldFile.h"

#include <cstring>
#include <map>
#include <string_view>

#include "runtime/Number.h"
#include "runtime/RuntimeString.h"

namespace {

constexpr size_t kLineChunk = 1023;

std::string folded(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Section name (folded) -> key (folded) -> value; the first of repeated keys and sections wins.
using IniTable = std::map<std::string, std::map<std::string, std::string>>;

void parseLine(std::string_view line, std::string& section, IniTable& table) {
  size_t p = 0;
  while (p < line.size() && isBlank(line[p])) ++p;
  if (p == line.size() || line[p] == ';') return;
  if (line[p] == '[') {
    ++p;
    while (p < line.size() && isBlank(line[p])) ++p;
    size_t end = p;
    while (end < line.size() && !isBlank(line[end]) && line[end] != '=') ++end;
    std::string_view name = line.substr(p, end - p);
    if (!name.empty() && name.back() == ']') name.remove_suffix(1);
    if (!name.empty()) section = folded(name);
    return;
  }
  size_t keyEnd = p;
  while (keyEnd < line.size() && !isBlank(line[keyEnd]) && line[keyEnd] != '=') ++keyEnd;
  if (keyEnd == line.size()) return;
  const std::string key = folded(line.substr(p, keyEnd - p));
  size_t q = keyEnd;
  while (q < line.size() && (line[q] == ' ' || line[q] == '\t')) ++q;
  if (q == line.size() || line[q] != '=') return;
  ++q;
  while (q < line.size() && isBlank(line[q])) ++q;
  if (q == line.size()) return;
  std::string_view value = line.substr(q);
  while (!value.empty() && static_cast<unsigned char>(value.back()) < 0x20) value.remove_suffix(1);
  if (value.empty()) return;
  table[section].try_emplace(key, value);
}

IniTable parseIni(const char* text, size_t size) {
  IniTable table;
  std::string section;
  size_t start = 0;
  while (start < size) {
    size_t end = start;
    while (end < size && end - start < kLineChunk && text[end] != '\n') ++end;
    std::string_view line(text + start, end - start);
    if (const size_t nul = line.find('\0'); nul != std::string_view::npos) line = line.substr(0, nul);
    parseLine(line, section, table);
    start = end < size && text[end] == '\n' ? end + 1 : end;
  }
  return table;
}

const std::string* lookUp(const IniTable& table, const char* section, const std::string& key) {
  const auto s = table.find(section);
  if (s == table.end()) return nullptr;
  const auto k = s->second.find(folded(key));
  return k == s->second.end() ? nullptr : &k->second;
}

Number numberOf(const IniTable& table, const char* section, const std::string& key) {
  const std::string* value = lookUp(table, section, key);
  return value == nullptr ? 0.0 : parseNumber(value->c_str());
}

int32_t textureIndex(const IniTable& table, const std::string& key) {
  const int32_t value = toInt32(numberOf(table, "objects", key));
  return value >= 1 ? value - 1 : value;
}

}  // namespace

bool isWorldFile(const uint8_t* data, size_t size) { return size >= 4 && std::memcmp(data, ";DDW", 4) == 0; }

bool parseWorldFile(const char* path, const char* text, size_t size, WorldDescription& world) {
  world = WorldDescription();
  const char* slash = std::strrchr(path, '/');
  const char* backslash = std::strrchr(path, '\\');
  const char* last = slash > backslash ? slash : backslash;
  if (last != nullptr) world.baseDirectory.assign(path, static_cast<size_t>(last - path + 1));

  const IniTable table = parseIni(text, size);
  const int32_t textureCount = toInt32(numberOf(table, "textures", "count"));
  const int32_t objectCount = toInt32(numberOf(table, "objects", "count"));
  if (textureCount < 0 || textureCount > kWorldListLimit || objectCount < 0 || objectCount > kWorldListLimit)
    return false;

  world.textures.resize(static_cast<size_t>(textureCount));
  for (int32_t i = 1; i <= textureCount; ++i) {
    if (const std::string* value = lookUp(table, "textures", std::to_string(i))) world.textures[i - 1] = *value;
  }
  world.objects.resize(static_cast<size_t>(objectCount));
  for (int32_t i = 1; i <= objectCount; ++i) {
    WorldDescription::Object& object = world.objects[i - 1];
    const std::string key = std::to_string(i);
    if (const std::string* value = lookUp(table, "objects", key)) object.file = *value;
    object.textureA = textureIndex(table, key + "ta");
    object.textureB = textureIndex(table, key + "tb");
  }
  return true;
}
