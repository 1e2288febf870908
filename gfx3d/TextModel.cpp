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
// count must be non-negative and no larger than the entries the characters left can hold (every
// number takes a character and a separator), so no list is sized beyond what the text itself
// spells out; the lists are flat, so what they take grows with the text's size alone, and their
// sum is held to a memory limit (kTooLarge beyond it). What the conversion makes of a model grows
// with faces x corners x frames, far beyond the text's size; convertedBytes tells that in advance
// from the counts so a loader can refuse it before allocating. Face indices are checked against
// the frame's vertex list and the texture table when converting; a face that names anything
// outside them fails the load. A texture index with an empty table gives (0, 0).
#include "gfx3d/TextModel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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

  // A count of entries of numbersPerEntry numbers each: truncated, non-negative, and no more
  // entries than the characters left can spell (each number a character and a separator, the last
  // one's separator optional).
  bool count(int& out, size_t numbersPerEntry) {
    float value;
    if (!number(value) || !(value >= 0.0f) || !(value < 2147483520.0f)) return false;
    out = static_cast<int>(value);
    return static_cast<size_t>(out) <= (tokens.remaining() + 1) / (2 * numbersPerEntry);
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

// Memory the model's lists may still take.
class ListBudget {
 public:
  explicit ListBudget(uint64_t limit) : left(limit) {}
  // Counts count entries of entryBytes each; false when they do not fit.
  bool take(size_t count, size_t entryBytes) {
    const uint64_t bytes = static_cast<uint64_t>(count) * entryBytes;  // count < 2^31, entries small
    if (bytes > left) return false;
    left -= bytes;
    return true;
  }

 private:
  uint64_t left;
};

uint64_t saturatingProduct(uint64_t a, uint64_t b) { return a != 0 && b > UINT64_MAX / a ? UINT64_MAX : a * b; }

uint64_t saturatingSum(uint64_t a, uint64_t b) { return b > UINT64_MAX - a ? UINT64_MAX : a + b; }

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

std::span<const TextModel::Vertex> TextModel::frame(size_t k) const {
  const size_t begin = frameStarts[k];
  const size_t end = k + 1 < frameStarts.size() ? frameStarts[k + 1] : vertices.size();
  return {vertices.data() + begin, end - begin};
}

std::span<const TextModel::Corner> TextModel::cornersOf(const Face& face) const {
  return {corners.data() + face.firstCorner, face.cornerCount};
}

uint64_t TextModel::heldBytes() const {
  return (texU.size() + texV.size()) * sizeof(float) + faces.size() * sizeof(Face) + corners.size() * sizeof(Corner) +
         frameStarts.size() * sizeof(uint32_t) + vertices.size() * sizeof(Vertex);
}

TextModelResult parseModelText(TextModel& model, const char* text, size_t size, uint64_t memoryLimit) {
  model = TextModel();
  NumberReader reader(text, size);
  ListBudget budget(memoryLimit);
  constexpr TextModelResult kBad = TextModelResult::kBadText;
  constexpr TextModelResult kTooLarge = TextModelResult::kTooLarge;
  std::string magic;
  if (!reader.word(magic) || magic != "DDDA") return kBad;
  if (!reader.number(model.version) || !(model.version <= 1.1f)) return kBad;
  model.hasNormals = model.version >= 1.1f;

  int texCount;
  if (!reader.count(texCount, 2)) return kBad;
  if (!budget.take(static_cast<size_t>(texCount), 2 * sizeof(float))) return kTooLarge;
  model.texU.resize(static_cast<size_t>(texCount));
  model.texV.resize(static_cast<size_t>(texCount));
  for (int i = 0; i < texCount; ++i)
    if (!reader.number(model.texU[i]) || !reader.number(model.texV[i])) return kBad;

  int faceCount;
  if (!reader.count(faceCount, 4)) return kBad;
  if (!budget.take(static_cast<size_t>(faceCount), sizeof(TextModel::Face))) return kTooLarge;
  model.faces.resize(static_cast<size_t>(faceCount));
  for (TextModel::Face& face : model.faces) {
    int corners;
    if (!reader.integer(face.red) || !reader.integer(face.green) || !reader.integer(face.blue) ||
        !reader.count(corners, 2))
      return kBad;
    if (!budget.take(static_cast<size_t>(corners), sizeof(TextModel::Corner))) return kTooLarge;
    // The corners of all faces together are bounded by the text, so their positions fit 32 bits.
    face.firstCorner = static_cast<uint32_t>(model.corners.size());
    face.cornerCount = static_cast<uint32_t>(corners);
    model.corners.resize(model.corners.size() + static_cast<size_t>(corners));
    for (size_t c = face.firstCorner; c < model.corners.size(); ++c)
      if (!reader.integer(model.corners[c].vertexIndex) || !reader.integer(model.corners[c].texCoordIndex)) return kBad;
  }

  int frameCount;
  if (!reader.count(frameCount, 1)) return kBad;
  if (!budget.take(static_cast<size_t>(frameCount), sizeof(uint32_t))) return kTooLarge;
  model.frameStarts.resize(static_cast<size_t>(frameCount));
  const size_t numbersPerVertex = model.hasNormals ? 6 : 3;
  for (uint32_t& start : model.frameStarts) {
    int vertexCount;
    if (!reader.count(vertexCount, numbersPerVertex)) return kBad;
    if (!budget.take(static_cast<size_t>(vertexCount), sizeof(TextModel::Vertex))) return kTooLarge;
    start = static_cast<uint32_t>(model.vertices.size());
    model.vertices.resize(model.vertices.size() + static_cast<size_t>(vertexCount));
    for (size_t k = start; k < model.vertices.size(); ++k) {
      TextModel::Vertex& vertex = model.vertices[k];
      for (float& v : vertex.position)
        if (!reader.number(v)) return kBad;
      if (model.hasNormals)
        for (float& v : vertex.normal)
          if (!reader.number(v)) return kBad;
    }
  }
  return TextModelResult::kLoaded;
}

bool loadModelText(TextModel& model, const char* text, size_t size) {
  return parseModelText(model, text, size, UINT64_MAX) == TextModelResult::kLoaded;
}

uint64_t convertedBytes(const TextModel& model) {
  // Per frame: a fan marker and a vertex per corner, of n - 2 triangles per face of n corners.
  const uint64_t records = model.faces.size() + model.corners.size();
  uint64_t triangleEntries = 0;
  for (const TextModel::Face& face : model.faces)
    if (face.cornerCount >= 3) triangleEntries += 3 * static_cast<uint64_t>(face.cornerCount - 2);
  const uint64_t frames = model.frameCount();
  // The expanded vertices of every frame exist at once, beside one frame's copy of its vertices.
  uint64_t largestFrame = 0;
  for (size_t k = 0; k < frames; ++k) largestFrame = std::max<uint64_t>(largestFrame, model.frame(k).size());
  uint64_t bytes = saturatingProduct(saturatingProduct(frames, records), sizeof(RenderVertex));
  bytes = saturatingSum(bytes, largestFrame * sizeof(TextModel::Vertex));
  return saturatingSum(
      bytes, meshBytes(frames, records, saturatingProduct(frames, triangleEntries), triangleEntries, records));
}

bool convertText(const TextModel& model, MeshObject& mesh) {
  clearMesh(mesh, false);
  RenderVertex marker;
  marker.packedColour = static_cast<int32_t>(kMarkerFan);
  marker.red = marker.green = marker.blue = 1.0f;

  mesh.frames.reserve(model.frameCount());
  for (size_t k = 0; k < model.frameCount(); ++k) {
    const std::span<const TextModel::Vertex> sourceFrame = model.frame(k);
    for (const TextModel::Corner& corner : model.corners) {
      const int vi = corner.vertexIndex;
      const int ti = corner.texCoordIndex;
      if (vi < 0 || static_cast<size_t>(vi) >= sourceFrame.size()) return false;
      if (!model.texU.empty() && (ti < 0 || static_cast<size_t>(ti) >= model.texU.size())) return false;
    }
    std::vector<TextModel::Vertex> vertices(sourceFrame.begin(), sourceFrame.end());
    if (!model.hasNormals) {
      for (TextModel::Vertex& v : vertices) v.normal[0] = v.normal[1] = v.normal[2] = 0;
      for (const TextModel::Face& face : model.faces) {
        const std::span<const TextModel::Corner> c = model.cornersOf(face);
        for (size_t i = 2; i < c.size(); ++i) {
          const int a = c[0].vertexIndex, b = c[i - 1].vertexIndex, d = c[i].vertexIndex;
          addFaceNormal(vertices, vertices[a], vertices[b], vertices[d], a, b, d);
        }
      }
    }

    MeshFrame& frame = mesh.frames.emplace_back();
    frame.expanded.reserve(model.faces.size() + model.corners.size());
    for (const TextModel::Face& face : model.faces) {
      frame.expanded.push_back(marker);
      const uint32_t colour = static_cast<uint32_t>(face.red & 0xFF) | static_cast<uint32_t>(face.green & 0xFF) << 8 |
                              static_cast<uint32_t>(face.blue & 0xFF) << 16;
      for (const TextModel::Corner& corner : model.cornersOf(face)) {
        const TextModel::Vertex& source = vertices[static_cast<size_t>(corner.vertexIndex)];
        RenderVertex v;
        std::memcpy(v.position, source.position, sizeof v.position);
        std::memcpy(v.normal, source.normal, sizeof v.normal);
        if (!model.texU.empty()) {
          v.texCoord[0] = model.texU[static_cast<size_t>(corner.texCoordIndex)];
          v.texCoord[1] = model.texV[static_cast<size_t>(corner.texCoordIndex)];
        }
        setVertexColour(v, colour);
        frame.expanded.push_back(v);
      }
    }
  }
  return true;
}
