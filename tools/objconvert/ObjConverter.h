// Conversion of a Wavefront OBJ model (positions, texture coordinates, normals, polygon faces) into
// a one-frame mesh ready to be saved in the binary model format.
#pragma once

#include <cstdint>
#include <string>

#include "gfx3d/Mesh.h"

struct ObjConversion {
  uint32_t colour = 0xFFFFFF;  // 0x00BBGGRR given to every vertex
  bool flipV = true;           // OBJ's v runs upwards; the model format's v runs down the picture
};

// Parses OBJ text and fills mesh with one frame of independent triangles (each face split as a fan).
// Faces without normals get their face normal (counter-clockwise front). False with a message in
// error for an index outside its list, a malformed face or a model with no face.
bool convertObj(const std::string& text, const ObjConversion& options, MeshObjectX& mesh, std::string& error);
