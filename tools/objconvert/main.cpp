// objconvert: converts a Wavefront OBJ model into the binary model format.
//
//   objconvert input.obj output.ddd [--colour RRGGBB] [--no-flip-v]
//
// Every vertex gets the one colour (white by default). Faces are split into triangles; faces
// without normals get flat ones. Prints the triangle count, or the reason it failed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "gfx3d/ModelFile.h"
#include "tools/objconvert/ObjConverter.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: objconvert input.obj output.ddd [--colour RRGGBB] [--no-flip-v]\n");
    return 2;
  }
  ObjConversion options;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--colour") == 0 && i + 1 < argc) {
      const unsigned long rgb = std::strtoul(argv[++i], nullptr, 16);
      options.colour = static_cast<uint32_t>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
    } else if (std::strcmp(argv[i], "--no-flip-v") == 0) {
      options.flipV = false;
    } else {
      std::fprintf(stderr, "objconvert: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  std::ifstream input(argv[1], std::ios::binary);
  if (!input) {
    std::fprintf(stderr, "objconvert: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << input.rdbuf();
  MeshObjectX mesh;
  std::string error;
  if (!convertObj(text.str(), options, mesh, error)) {
    std::fprintf(stderr, "objconvert: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  if (!saveModel(mesh, argv[2])) {
    std::fprintf(stderr, "objconvert: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("%s: %zu triangles\n", argv[2], mesh.frames[0].triangles.size() / 3);
  return 0;
}
