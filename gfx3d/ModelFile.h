// Loading and saving models: the binary model file, with a fall-back to the text model for files
// that do not start with the binary magic.
//
// The world file (a list of models) is WorldFile; the text form itself is TextModel.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "files/FileResolver.h"
#include "gfx3d/Mesh.h"

inline constexpr uint32_t kModelMagic = 0x00C6B317u;
inline constexpr double kModelVersion = 1.02;
// Largest model file we read; anything bigger is refused as likely malformed.
inline constexpr size_t kModelFileLimit = 64u << 20;

// Most memory the meshes of one load may take (a world's models and textures share it): records,
// triangle lists, work vertices, and while a text model is converted its parsed lists and expanded
// vertices. What a model takes grows with frames x records, far beyond its file's size, so a model
// that would need more is refused with "# malloc error" instead of growing.
inline constexpr uint64_t kModelMemoryLimit = 256u << 20;

// What the meshes of one load may still take.
struct ModelMemoryBudget {
  uint64_t left = kModelMemoryLimit;
  bool exhausted = false;  // a load was refused for memory
};

// Reads a whole file into bytes (through openFileAnyCase); false when it cannot be opened or is
// larger than limit.
bool readWholeFile(const char* path, std::vector<uint8_t>& bytes, size_t limit);
// The same from an open file, from where it stands to its end.
bool readWholeFile(FILE* file, std::vector<uint8_t>& bytes, size_t limit);

// Loads the model file at path into mesh (binary, or text when the magic differs). On failure
// prints the reason, "# read error" and the path, and leaves the mesh cleared. A model whose mesh,
// ready to draw, would take more than the budget has left prints "# malloc error" and the path
// instead, as does running out of memory while loading. The budget loses what the mesh takes.
// expand also fills every frame's expanded list.
bool loadModel(MeshObject& mesh, const char* path, bool expand, ModelMemoryBudget& budget);
bool loadModel(MeshObject& mesh, const char* path, bool expand);
// loadModel of a file the resolver opened (read from its first byte; its path names it).
bool loadModel(MeshObject& mesh, const ResolvedFile& file, bool expand, ModelMemoryBudget& budget);

// loadModel over bytes already in memory; name is used in the messages.
bool loadModelBytes(MeshObject& mesh, const uint8_t* data, size_t size, const char* name, bool expand,
                    ModelMemoryBudget& budget);
bool loadModelBytes(MeshObject& mesh, const uint8_t* data, size_t size, const char* name, bool expand);

// Bytes a mesh takes once its triangles are built (records, triangle lists, work vertices, texture
// coordinates as held).
uint64_t preparedBytes(const MeshObject& mesh);

// Writes mesh in the binary form to path (openFileAnyCase, "wb"). True when the file was opened.
bool saveModel(const MeshObject& mesh, const char* path);

// The binary form of mesh, as saveModel writes it.
std::vector<uint8_t> encodeModel(const MeshObject& mesh);
