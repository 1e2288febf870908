// Helpers of the 3D tests: a temporary directory, a binary model writer, a 3D state installed as
// the process-wide one, and a mesh made from explicit triangles.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gfx3d/Mesh.h"
#include "gfx3d/Rainbows3D.h"
#include "registry/Services.h"

// A fresh directory removed at the end of the test.
class TempDirectory {
 public:
  TempDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gfx3d-test-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~TempDirectory() { std::filesystem::remove_all(path); }
  std::string file(const std::string& name) const { return (std::filesystem::path(path) / name).string(); }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(file(name), std::ios::binary) << bytes;
  }
  std::string path;
};

// Little-endian byte writer for hand-made model files.
struct Bytes {
  std::string data;
  Bytes& u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) data.push_back(static_cast<char>(v >> (8 * i)));
    return *this;
  }
  Bytes& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
  Bytes& f32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return u32(bits);
  }
  Bytes& f64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    u32(static_cast<uint32_t>(bits));
    return u32(static_cast<uint32_t>(bits >> 32));
  }
  Bytes& record(uint8_t x, uint8_t y, uint8_t z, uint8_t normal, uint8_t colour) {
    for (uint8_t b : {x, y, z, normal, colour}) data.push_back(static_cast<char>(b));
    return *this;
  }
  const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(data.data()); }
};

// A 3D state installed as the process-wide pointer for the test's duration.
class InstalledState {
 public:
  InstalledState() : state(std::make_unique<Rainbows3D>()) { rainbows3D = state.get(); }
  ~InstalledState() { rainbows3D = nullptr; }
  Rainbows3D& operator*() { return *state; }
  Rainbows3D* operator->() { return state.get(); }
  std::unique_ptr<Rainbows3D> state;
};

// Puts one mesh with one frame holding exactly these triangles (positions only) into slot n.
inline MeshObjectX& putTriangles(Rainbows3D& state, int32_t n, const std::vector<std::array<float, 3>>& corners) {
  ObjectSlot& slot = *state.slot(n);
  slot.meshes.push_back(std::make_unique<MeshObjectX>());
  MeshObjectX& mesh = *slot.meshes.back();
  mesh.frames.emplace_back();
  for (const auto& c : corners) {
    RenderVertex v;
    std::memcpy(v.position, c.data(), sizeof v.position);
    mesh.frames[0].triangles.push_back(v);
  }
  computeBounds(mesh);
  slot.inUse = true;
  return mesh;
}
