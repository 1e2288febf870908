// The OBJ converter.
//
// Reads "v x y z", "vt u v", "vn x y z" and "f a b c ..." lines, where a corner is v, v/vt, v//vn or
// v/vt/vn with 1-based indices (negative ones count back from the end of the list so far). Other
// lines (groups, materials, smoothing) are ignored. Every index is checked against its list.
#include "tools/objconvert/ObjConverter.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace {

using Vec = std::array<float, 3>;

struct Corner {
  int position = -1, texCoord = -1, normal = -1;
};

// A 1-based (or negative, relative) OBJ index to a 0-based one; -1 when it is outside the list.
int resolveIndex(long index, size_t count) {
  if (index > 0 && static_cast<size_t>(index) <= count) return static_cast<int>(index - 1);
  // -(index + 1) < count is -index <= count without negating the most negative long.
  if (index < 0 && static_cast<size_t>(-(index + 1)) < count) return static_cast<int>(static_cast<long>(count) + index);
  return -1;
}

bool parseCorner(const std::string& token, size_t positions, size_t texCoords, size_t normals, Corner& corner) {
  long parts[3] = {0, 0, 0};
  bool given[3] = {false, false, false};
  size_t start = 0;
  for (int part = 0; part < 3 && start <= token.size(); ++part) {
    const size_t slash = token.find('/', start);
    const std::string field = token.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!field.empty()) {
      char* end = nullptr;
      parts[part] = std::strtol(field.c_str(), &end, 10);
      if (*end != '\0') return false;
      given[part] = true;
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  if (!given[0]) return false;
  corner.position = resolveIndex(parts[0], positions);
  if (corner.position < 0) return false;
  if (given[1] && (corner.texCoord = resolveIndex(parts[1], texCoords)) < 0) return false;
  if (given[2] && (corner.normal = resolveIndex(parts[2], normals)) < 0) return false;
  return true;
}

Vec faceNormal(const Vec& a, const Vec& b, const Vec& c) {
  const Vec u{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const Vec v{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

}  // namespace

bool convertObj(const std::string& text, const ObjConversion& options, MeshObjectX& mesh, std::string& error) {
  std::vector<Vec> positions, normals;
  std::vector<std::array<float, 2>> texCoords;
  clearMesh(mesh, true);
  mesh.frames.emplace_back();
  auto& out = mesh.frames[0].expanded;

  std::istringstream lines(text);
  std::string line;
  int lineNumber = 0;
  while (std::getline(lines, line)) {
    ++lineNumber;
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    if (kind == "v" || kind == "vn") {
      Vec v{0, 0, 0};
      fields >> v[0] >> v[1] >> v[2];
      (kind == "v" ? positions : normals).push_back(v);
    } else if (kind == "vt") {
      std::array<float, 2> t{0, 0};
      fields >> t[0] >> t[1];
      texCoords.push_back(t);
    } else if (kind == "f") {
      std::vector<Corner> corners;
      std::string token;
      while (fields >> token) {
        Corner corner;
        if (!parseCorner(token, positions.size(), texCoords.size(), normals.size(), corner)) {
          error = "line " + std::to_string(lineNumber) + ": bad face corner \"" + token + "\"";
          return false;
        }
        corners.push_back(corner);
      }
      if (corners.size() < 3) {
        error = "line " + std::to_string(lineNumber) + ": a face needs three corners";
        return false;
      }
      for (size_t i = 2; i < corners.size(); ++i) {
        const Corner* triangle[3] = {&corners[0], &corners[i - 1], &corners[i]};
        const Vec flat = faceNormal(positions[triangle[0]->position], positions[triangle[1]->position],
                                    positions[triangle[2]->position]);
        for (const Corner* c : triangle) {
          RenderVertex v;
          const Vec& p = positions[c->position];
          const Vec& n = c->normal >= 0 ? normals[c->normal] : flat;
          for (int axis = 0; axis < 3; ++axis) {
            v.position[axis] = p[axis];
            v.normal[axis] = n[axis];
          }
          if (c->texCoord >= 0) {
            v.texCoord[0] = texCoords[c->texCoord][0];
            v.texCoord[1] = options.flipV ? 1.0f - texCoords[c->texCoord][1] : texCoords[c->texCoord][1];
          }
          setVertexColour(v, options.colour & 0x00FFFFFFu);
          out.push_back(v);
        }
      }
    }
  }
  if (out.empty()) {
    error = "no faces";
    return false;
  }
  compressFrames(mesh);
  buildTriangles(mesh);
  computeBounds(mesh);
  return true;
}
