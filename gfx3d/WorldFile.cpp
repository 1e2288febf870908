// The world file.
//
// Format: an INI text (read by the INI reader: sections, key=value lines, ';' comment lines, keys
// compared ignoring case) whose first line is the comment ";DDW".
// Keys: [textures] count, 1 ... count; [objects] count, 1 ... count, and for object i "ita" and
// "itb" (1-based texture numbers; 0, 1 and a missing key select the first texture).
//
// Limits and trust: the text is in memory and read through a memory stream; counts are read as
// integers (missing keys give 0) and refused beyond kWorldListLimit or below 0, so no count
// allocates much. File names are used as given, relative to the world file's directory; they are
// not trusted to name anything that exists (a missing file is a failed load of that entry).
#include "gfx3d/WorldFile.h"

#include <cstdio>
#include <cstring>

#include "files/IniFile.h"
#include "runtime/Number.h"
#include "runtime/RuntimeString.h"

namespace {

Number numberOf(const IniFile& table, const char* section, const std::string& key) {
  const std::string* value = table.find(section, key.c_str());
  return value == nullptr ? 0.0 : parseNumber(value->c_str());
}

int32_t textureIndex(const IniFile& table, const std::string& key) {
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

  IniFile table;
  if (size > 0) {
    FILE* stream = fmemopen(const_cast<char*>(text), size, "r");
    if (stream == nullptr) return false;
    table.loadFrom(stream);
    std::fclose(stream);
  }
  const int32_t textureCount = toInt32(numberOf(table, "textures", "count"));
  const int32_t objectCount = toInt32(numberOf(table, "objects", "count"));
  if (textureCount < 0 || textureCount > kWorldListLimit || objectCount < 0 || objectCount > kWorldListLimit)
    return false;

  world.textures.resize(static_cast<size_t>(textureCount));
  for (int32_t i = 1; i <= textureCount; ++i) {
    if (const std::string* value = table.find("textures", std::to_string(i).c_str())) world.textures[i - 1] = *value;
  }
  world.objects.resize(static_cast<size_t>(objectCount));
  for (int32_t i = 1; i <= objectCount; ++i) {
    WorldDescription::Object& object = world.objects[i - 1];
    const std::string key = std::to_string(i);
    if (const std::string* value = table.find("objects", key.c_str())) object.file = *value;
    object.textureA = textureIndex(table, key + "ta");
    object.textureB = textureIndex(table, key + "tb");
  }
  return true;
}
