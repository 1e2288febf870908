// The binary model file.
//
// Format (little-endian): int32 magic 0x00C6B317; double version, exactly 1.02; int32 frameCount,
// paletteCount, texCoordCount; paletteCount uint32 palette values; texCoordCount (float u, float v)
// pairs; then frameCount frames of int32 recordCount, float offset[3], float scale[3] and
// recordCount 5-byte records (x, y, z, normalIndex, colourIndex).
//
// Limits and trust: the whole file is read into memory (at most kModelFileLimit bytes) and parsed
// through a bounded reader, so no count can make us read past the end; every count is checked
// against the bytes that remain before anything is allocated. The file is refused ("# read error"
// and the name) when a count is negative or does not fit the file, when a record's colour index
// lies beyond the palette or its normal index beyond the normal table, when frames differ in their
// record count (frames are blended record by record), or when texture coordinates exist but fewer
// than the records. A palette of more than 256 values is accepted (records address only the first
// 256). A file without texture coordinates is accepted; its vertices get (0, 0). Nothing is
// trusted beyond these checks; values (floats) are taken as they are.
//
// Memory: the records and texture coordinates take about as much as the file, but the triangle
// lists built from the records (three 88-byte vertices per 5-byte record of a strip, in every
// frame) and a text model's expansion (faces x corners x frames) far more. Both are computed from
// the counts before they are built, and a model that would take more than its load's budget is
// refused ("# malloc error" and the name), as is any load that runs out of memory on the way. The
// budget is charged what the mesh holds, every texture coordinate included, so a world naming one
// model many times runs out of budget rather than of memory.
#include "gfx3d/ModelFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "files/FileReplacement.h"
#include "files/FileResolver.h"
#include "gfx3d/NormalTable.h"
#include "gfx3d/TextModel.h"
#include "runtime/ByteReader.h"
#include "runtime/ByteWriter.h"

namespace {

constexpr size_t kRecordBytes = 5;
constexpr size_t kFrameHeaderBytes = 4 + 12 + 12;

bool failLoad(MeshObject& mesh, const char* name) {
  std::printf("# read error\n%s\n", name);
  clearMesh(mesh, true);
  return false;
}

bool failMemory(MeshObject& mesh, const char* name, ModelMemoryBudget& budget) {
  std::printf("# malloc error\n%s\n", name);
  clearMesh(mesh, true);
  budget.exhausted = true;
  return false;
}

// A count read from the file that must be non-negative and fit in the remaining bytes with
// unitBytes per entry.
bool countFits(int32_t count, size_t unitBytes, const ByteReader& reader) {
  return count >= 0 && static_cast<size_t>(count) <= reader.remaining() / unitBytes;
}

bool loadBinary(MeshObject& mesh, ByteReader& reader, const char* name, bool expand, ModelMemoryBudget& budget) {
  if (reader.f64() != kModelVersion) {
    std::printf("Wrong .ddd version.\n");
    return failLoad(mesh, name);
  }
  const int32_t frameCount = reader.i32();
  const int32_t paletteCount = reader.i32();
  const int32_t texCoordCount = reader.i32();
  if (!reader.ok() || !countFits(paletteCount, 4, reader)) return failLoad(mesh, name);
  mesh.palette.resize(static_cast<size_t>(paletteCount));
  for (uint32_t& value : mesh.palette) value = reader.u32();
  if (!countFits(texCoordCount, 8, reader)) return failLoad(mesh, name);
  // Every coordinate is kept, however few records use them; lists that alone exceed what is left
  // are refused before they are made.
  if (static_cast<uint64_t>(texCoordCount) * 2 * sizeof(float) > budget.left) return failMemory(mesh, name, budget);
  mesh.texU.resize(static_cast<size_t>(texCoordCount));
  mesh.texV.resize(static_cast<size_t>(texCoordCount));
  for (int32_t i = 0; i < texCoordCount; ++i) {
    mesh.texU[i] = reader.f32();
    mesh.texV[i] = reader.f32();
  }
  if (!countFits(frameCount, kFrameHeaderBytes, reader)) return failLoad(mesh, name);
  mesh.frames.resize(static_cast<size_t>(frameCount));
  for (MeshFrame& frame : mesh.frames) {
    const int32_t recordCount = reader.i32();
    for (float& v : frame.offset) v = reader.f32();
    for (float& v : frame.scale) v = reader.f32();
    if (!reader.ok() || !countFits(recordCount, kRecordBytes, reader)) return failLoad(mesh, name);
    if (&frame != &mesh.frames[0] && static_cast<size_t>(recordCount) != mesh.frames[0].packed.size())
      return failLoad(mesh, name);
    if (texCoordCount != 0 && recordCount > texCoordCount) return failLoad(mesh, name);
    frame.packed.resize(static_cast<size_t>(recordCount));
    for (PackedVertex& record : frame.packed) {
      uint8_t bytes[kRecordBytes] = {0, 0, 0, 0, 0};
      reader.bytes(bytes, kRecordBytes);
      record.x = bytes[0];
      record.y = bytes[1];
      record.z = bytes[2];
      record.normalIndex = bytes[3];
      record.colourIndex = bytes[4];
      if (record.normalIndex >= kNormalCount || record.colourIndex >= mesh.palette.size()) return failLoad(mesh, name);
    }
    if (!reader.ok()) return failLoad(mesh, name);
  }
  // The lists so far are a few times the file's size; what drawing needs is many times more.
  uint64_t bytes = preparedBytes(mesh) + mesh.palette.size() * sizeof(uint32_t);
  if (expand && !mesh.frames.empty())
    bytes += static_cast<uint64_t>(mesh.frames.size()) * mesh.frames[0].packed.size() * sizeof(RenderVertex);
  if (bytes > budget.left) return failMemory(mesh, name, budget);
  budget.left -= bytes;
  if (expand) {
    for (MeshFrame& frame : mesh.frames) {
      frame.expanded.reserve(frame.packed.size());
      for (size_t k = 0; k < frame.packed.size(); ++k) frame.expanded.push_back(decodeRecord(mesh, frame, k));
    }
  }
  mesh.normalsReady = true;
  return true;
}

bool loadText(MeshObject& mesh, const uint8_t* data, size_t size, const char* name, ModelMemoryBudget& budget) {
  TextModel text;
  switch (parseModelText(text, reinterpret_cast<const char*>(data), size, budget.left)) {
    case TextModelResult::kLoaded:
      break;
    case TextModelResult::kBadText:
      return failLoad(mesh, name);
    case TextModelResult::kTooLarge:
      return failMemory(mesh, name, budget);
  }
  // The parsed lists, the expanded frames and the mesh exist at once while converting.
  const uint64_t converting = convertedBytes(text);
  if (converting > budget.left - text.heldBytes()) return failMemory(mesh, name, budget);
  if (!convertText(text, mesh) || !compressFrames(mesh)) return failLoad(mesh, name);
  budget.left -= std::min(budget.left, preparedBytes(mesh) + mesh.palette.size() * sizeof(uint32_t));
  return true;
}

}  // namespace

bool readWholeFile(FILE* file, std::vector<uint8_t>& bytes, size_t limit) {
  bytes.clear();
  if (file == nullptr) return false;
  uint8_t chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    if (bytes.size() + got > limit) return false;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  return true;
}

bool readWholeFile(const char* path, std::vector<uint8_t>& bytes, size_t limit) {
  bytes.clear();
  const ResolvedFile file(openFileAnyCase(path, "rb"), path, false);
  return file && readWholeFile(file.file(), bytes, limit);
}

uint64_t preparedBytes(const MeshObject& mesh) {
  uint64_t records = 0, entries = 0;
  for (const MeshFrame& frame : mesh.frames) {
    records = std::max<uint64_t>(records, frame.packed.size());
    entries += triangleEntryCount(mesh, frame);
  }
  const uint64_t work = mesh.frames.empty() ? 0 : triangleEntryCount(mesh, mesh.frames[0]);
  // The coordinate lists as they are held, which a file may make far longer than the records.
  const uint64_t texCoords = std::max(mesh.texU.capacity(), mesh.texV.capacity());
  return meshBytes(mesh.frames.size(), records, entries, work, texCoords);
}

bool loadModelBytes(MeshObject& mesh, const uint8_t* data, size_t size, const char* name, bool expand,
                    ModelMemoryBudget& budget) {
  clearMesh(mesh, true);
  try {
    ByteReader reader(data, size);
    if (reader.u32() != kModelMagic || !reader.ok()) return loadText(mesh, data, size, name, budget);
    return loadBinary(mesh, reader, name, expand, budget);
  } catch (const std::bad_alloc&) {
    return failMemory(mesh, name, budget);
  }
}

bool loadModelBytes(MeshObject& mesh, const uint8_t* data, size_t size, const char* name, bool expand) {
  ModelMemoryBudget budget;
  return loadModelBytes(mesh, data, size, name, expand, budget);
}

bool loadModel(MeshObject& mesh, const ResolvedFile& file, bool expand, ModelMemoryBudget& budget) {
  clearMesh(mesh, true);
  if (!file.rewind()) return false;
  const char* path = file.path().c_str();
  try {
    std::vector<uint8_t> bytes;
    if (!readWholeFile(file.file(), bytes, kModelFileLimit)) return failLoad(mesh, path);
    return loadModelBytes(mesh, bytes.data(), bytes.size(), path, expand, budget);
  } catch (const std::bad_alloc&) {
    return failMemory(mesh, path, budget);
  }
}

bool loadModel(MeshObject& mesh, const char* path, bool expand, ModelMemoryBudget& budget) {
  return loadModel(mesh, ResolvedFile(openFileAnyCase(path, "rb"), path, false), expand, budget);
}

bool loadModel(MeshObject& mesh, const char* path, bool expand) {
  ModelMemoryBudget budget;
  return loadModel(mesh, path, expand, budget);
}

std::vector<uint8_t> encodeModel(const MeshObject& mesh) {
  ByteWriter writer;
  // Records address only the first 256 palette entries; more would make the file unreadable.
  const size_t paletteCount = std::min<size_t>(mesh.palette.size(), 256);
  writer.u32(kModelMagic);
  writer.f64(kModelVersion);
  writer.i32(static_cast<int32_t>(mesh.frames.size()));
  writer.i32(static_cast<int32_t>(paletteCount));
  writer.i32(static_cast<int32_t>(mesh.texU.size()));
  for (size_t i = 0; i < paletteCount; ++i) writer.u32(mesh.palette[i]);
  for (size_t i = 0; i < mesh.texU.size(); ++i) {
    writer.f32(mesh.texU[i]);
    writer.f32(i < mesh.texV.size() ? mesh.texV[i] : 0.0f);
  }
  for (const MeshFrame& frame : mesh.frames) {
    writer.i32(static_cast<int32_t>(frame.packed.size()));
    for (float v : frame.offset) writer.f32(v);
    for (float v : frame.scale) writer.f32(v);
    for (const PackedVertex& record : frame.packed) {
      for (uint8_t b : {record.x, record.y, record.z, record.normalIndex, record.colourIndex}) writer.u8(b);
    }
  }
  return std::move(writer.bytes());
}

bool saveModel(const MeshObject& mesh, const char* path) {
  // Whole or not at all: a failed write leaves the old file as it was and answers false.
  const std::vector<uint8_t> bytes = encodeModel(mesh);
  FileReplacement out;
  if (!out.begin(path)) return false;
  std::fwrite(bytes.data(), 1, bytes.size(), out.stream());
  return out.commit();
}
