// The text model file.
//
// Format: tokens separated by space, tab, CR or LF; '#' starts a comment that runs to the end of
// its line (at most 511 further characters are skipped, as a 512-byte line read would) and also
// ends a token in progress; a token is at most 1023 characters (a longer run is split). The first
// token is "DDDA"; every later token is a decimal number (strtod, POSIX form) rounded to float, and
// counts, indices and colour components are then truncated to integers:
//   version (at most 1.1; from 1.1 on vertices carry normals)
//   T, then T pairs u v                               texture coordinates
//   F, then F faces: r g b n, then n pairs (vertexIndex texCoordIndex)
//   K, then K frames: V, then V vertices x y z [nx ny nz]
//
// Limits and trust: the text is in memory and read through a cursor that cannot leave it. A
// count must be non-negative and no larger than the number of characters left, since every entry
// takes at least one character; so no count allocates beyond the file's own size. Face indices are
// checked against the frame's vertex list and the texture table when converting; a face that names
// anything outside them fails the load. A texture index with an empty table gives (0, 0).
#include "gfx3d/TextModel.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/RuntimeString.h"

namespace {

constexpr size_t kTokenLimit = 1023;
constexpr size_t kCommentSkipLimit = 511;

class TokenReader {
 public:
  TokenReader(const char* text, size_t size) : text(text), size(size) {}

  // The next token, or false at the end of the text.
  bool next(std::string& token) {
    token.clear();
    while (position < size) {
      const char c = text[position];
      if (c == '#') {
        skipComment();
        if (!token.empty()) return true;
        continue;
      }
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        ++position;
        if (!token.empty()) return true;
        continue;
      }
      // A NUL ends the text as it would end a C string.
      if (c == '\0') {
        position = size;
        break;
      }
      token.push_back(c);
      ++position;
      if (token.size() == kTokenLimit) return true;
    }
    return !token.empty();
  }

  size_t remaining() const { return size - position; }

 private:
  void skipComment() {
    ++position;
    for (size_t skipped = 0; position < size && skipped < kCommentSkipLimit; ++skipped) {
      if (text[position++] == '\n') return;
    }
  }

  const char* text;
  size_t size;
  size_t position = 0;
};

class NumberReader {
 public:
  NumberReader(const char* text, size_t size) : tokens(text, size) {}

  bool word(std::string& out) { return tokens.next(out); }

  bool number(float& out) {
    std::string token;
    if (!tokens.next(token)) return false;
    out = static_cast<float>(parseNumber(token.c_str()));
    return true;
  }

  // A count: truncated, non-negative, and no more entries than characters left.
  bool count(int& out) {
    float value;
    if (!number(value) || !(value >= 0.0f) || value > static_cast<float>(tokens.remaining())) return false;
    out = static_cast<int>(value);
    return true;
  }

  // An index or colour component: truncated, saturated into int range.
  bool integer(int& out) {
    float value;
    if (!number(value)) return false;
    out = value != value            ? 0
          : value >= 2147483520.0f  ? 2147483520
          : value <= -2147483520.0f ? -2147483520
                                    : static_cast<int>(value);
    return true;
  }

 private:
  TokenReader tokens;
};

void addFaceNormal(std::vector<TextModel::Vertex>& normals, const TextModel::Vertex& a, const TextModel::Vertex& b,
                   const TextModel::Vertex& c, int ia, int ib, int ic) {
  // Same orientation as the normals generated for built objects: (c - b) x (b - a).
  const float u[3] = {c.position[0] - b.position[0], c.position[1] - b.position[1], c.position[2] - b.position[2]};
  const float v[3] = {b.position[0] - a.position[0], b.position[1] - a.position[1], b.position[2] - a.position[2]};
  const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  for (int index : {ia, ib, ic})
    for (int axis = 0; axis < 3; ++axis) normals[index].normal[axis] += n[axis];
}

}  // namespace

bool loadModelText(TextModel& model, const char* text, size_t size) {
  model = TextModel();
  NumberReader reader(text, size);
  std::string magic;
  if (!reader.word(magic) || magic != "DDDA") return false;
  if (!reader.number(model.version) || !(model.version <= 1.1f)) return false;
  model.hasNormals = model.version >= 1.1f;

  int texCount;
  if (!reader.count(texCount)) return false;
  model.texU.resize(texCount);
  model.texV.resize(texCount);
  for (int i = 0; i < texCount; ++i)
    if (!reader.number(model.texU[i]) || !reader.number(model.texV[i])) return false;

  int faceCount;
  if (!reader.count(faceCount)) return false;
  model.faces.resize(faceCount);
  for (TextModel::Face& face : model.faces) {
    int corners;
    if (!reader.integer(face.red) || !reader.integer(face.green) || !reader.integer(face.blue) ||
        !reader.count(corners))
      return false;
    face.vertexIndices.resize(corners);
    face.texCoordIndices.resize(corners);
    for (int i = 0; i < corners; ++i)
      if (!reader.integer(face.vertexIndices[i]) || !reader.integer(face.texCoordIndices[i])) return false;
  }

  int frameCount;
  if (!reader.count(frameCount)) return false;
  model.frames.resize(frameCount);
  for (auto& frame : model.frames) {
    int vertexCount;
    if (!reader.count(vertexCount)) return false;
    frame.resize(vertexCount);
    for (TextModel::Vertex& vertex : frame) {
      for (float& v : vertex.position)
        if (!reader.number(v)) return false;
      if (model.hasNormals)
        for (float& v : vertex.normal)
          if (!reader.number(v)) return false;
    }
  }
  return true;
}

bool convertText(const TextModel& model, MeshObject& mesh) {
  clearMesh(mesh, false);
  RenderVertex marker;
  marker.packedColour = static_cast<int32_t>(kMarkerFan);
  marker.red = marker.green = marker.blue = 1.0f;

  for (const auto& sourceFrame : model.frames) {
    std::vector<TextModel::Vertex> vertices = sourceFrame;
    for (const TextModel::Face& face : model.faces) {
      for (size_t i = 0; i < face.vertexIndices.size(); ++i) {
        const int vi = face.vertexIndices[i];
        const int ti = face.texCoordIndices[i];
        if (vi < 0 || static_cast<size_t>(vi) >= vertices.size()) return false;
        if (!model.texU.empty() && (ti < 0 || static_cast<size_t>(ti) >= model.texU.size())) return false;
      }
    }
    if (!model.hasNormals) {
      for (TextModel::Vertex& v : vertices) v.normal[0] = v.normal[1] = v.normal[2] = 0;
      for (const TextModel::Face& face : model.faces) {
        const auto& idx = face.vertexIndices;
        for (size_t i = 2; i < idx.size(); ++i)
          addFaceNormal(vertices, vertices[idx[0]], vertices[idx[i - 1]], vertices[idx[i]], idx[0], idx[i - 1], idx[i]);
      }
    }

    MeshFrame frame;
    for (const TextModel::Face& face : model.faces) {
      frame.expanded.push_back(marker);
      const uint32_t colour = static_cast<uint32_t>(face.red & 0xFF) | static_cast<uint32_t>(face.green & 0xFF) << 8 |
                              static_cast<uint32_t>(face.blue & 0xFF) << 16;
      for (size_t i = 0; i < face.vertexIndices.size(); ++i) {
        const TextModel::Vertex& source = vertices[face.vertexIndices[i]];
        RenderVertex v;
        std::memcpy(v.position, source.position, sizeof v.position);
        std::memcpy(v.normal, source.normal, sizeof v.normal);
        if (!model.texU.empty()) {
          v.texCoord[0] = model.texU[face.texCoordIndices[i]];
          v.texCoord[1] = model.texV[face.texCoordIndices[i]];
        }
        setVertexColour(v, colour);
        frame.expanded.push_back(v);
      }
    }
    mesh.frames.push_back(std::move(frame));
  }
  return true;
}
