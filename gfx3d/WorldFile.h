// The world file: an INI text, first line ";DDW", that lists texture pictures and model files
// (with the textures each model uses) relative to its own directory.
//
// This reads the list only; filling an object slot from it (loading the models and the textures)
// is done by the slot table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct WorldDescription {
  struct Object {
    std::string file;      // as written in the file, relative to baseDirectory
    int32_t textureA = 0;  // 0-based index into textures (0 and 1 both select the first)
    int32_t textureB = 0;
  };
  std::string baseDirectory;          // the world file's path up to and including its last '/' or '\'
  std::vector<std::string> textures;  // one entry per texture key 1 ... count; empty when absent
  std::vector<Object> objects;
};

// Largest texture or object count we accept; a world listing more is refused as malformed.
inline constexpr int32_t kWorldListLimit = 4096;

// True when bytes start with ";DDW".
bool isWorldFile(const uint8_t* data, size_t size);

// Reads a world file's lists from its bytes; path gives the base directory. False when a count
// is negative or above kWorldListLimit.
bool parseWorldFile(const char* path, const char* text, size_t size, WorldDescription& world);
