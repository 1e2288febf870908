// Loading and saving models: the binary model file, with a fall-back to the text model for files
// that do not start with the binary magic.
//
// The world file (a list of models) is WorldFile; the text form itself is TextModel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx3d/Mesh.h"

inline constexpr uint32_t kModelMagic = 0x00C6B317u;
inline constexpr double kModelVersion = 1.02;
// Largest model file we read; anything bigger is refused as likely malformed.
inline constexpr size_t kModelFileLimit = 64u << 20;

// Reads a whole file into bytes (through openFileAnyCase); false when it cannot be opened or is
// larger than limit.
bool readWholeFile(const char* path, std::vector<uint8_t>& bytes, size_t limit);

// Loads the model file at path into mesh (binary, or text when the magic differs). On failure
// prints the reason, "# read error" and the path, and leaves the mesh cleared. expand also fills
// every frame's expanded list.
bool loadModel(MeshObject& mesh, const char* path, bool expand);

// loadModel over bytes already in memory; name is used in the messages.
bool loadModelBytes(MeshObject& mesh, const uint8_t* data, size_t size, const char* name, bool expand);

// Writes mesh in the binary form to path (openFileAnyCase, "wb"). True when the file was opened.
bool saveModel(const MeshObject& mesh, const char* path);

// The binary form of mesh, as saveModel writes it.
std::vector<uint8_t> encodeModel(const MeshObject& mesh);
