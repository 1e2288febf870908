// objconvert: converts a Wavefront OBJ model into the binary model format.
//
//   objconvert input.obj output.ddd [--colour RRGGBB] [--no-flip-v]
//   objconvert --help
//
// Every vertex gets the one colour (white by default). Faces are split into triangles; faces
// without normals get flat ones. Prints the triangle count, or the reason it failed (status 1).
// --help (or -h) anywhere prints the usage and ends with status 0; a mistaken command line (an
// unknown option, a colour that is not six hex digits, not exactly two file names) prints the
// usage on standard error and ends with status 2.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "gfx3d/ModelFile.h"
#include "tools/objconvert/ObjConverter.h"

namespace {

constexpr int kMistake = 2;

void printUsage(FILE* to) {
  std::fprintf(to,
               "usage: objconvert input.obj output.ddd [--colour RRGGBB] [--no-flip-v]\n"
               "       objconvert --help\n"
               "\n"
               "  --colour RRGGBB  the colour of every vertex, six hex digits (default FFFFFF)\n"
               "  --no-flip-v      keep the texture coordinates' v as the file has it\n"
               "  -h, --help       print this and end\n");
}

// A mistaken command line: the reason and the usage on standard error, status 2.
int mistake(const std::string& reason) {
  std::fprintf(stderr, "objconvert: %s\n", reason.c_str());
  printUsage(stderr);
  return kMistake;
}

bool isHexColour(const char* text) {
  if (std::strlen(text) != 6) return false;
  for (const char* c = text; *c != '\0'; ++c)
    if (std::strchr("0123456789abcdefABCDEF", *c) == nullptr) return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      printUsage(stdout);
      return 0;
    }
  ObjConversion options;
  std::string files[2];
  int fileCount = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--colour") == 0) {
      if (i + 1 >= argc || !isHexColour(argv[i + 1])) return mistake("--colour takes six hex digits RRGGBB");
      const unsigned long rgb = std::strtoul(argv[++i], nullptr, 16);
      options.colour = static_cast<uint32_t>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
    } else if (std::strcmp(argv[i], "--no-flip-v") == 0) {
      options.flipV = false;
    } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
      return mistake(std::string("unknown option ") + argv[i]);
    } else if (fileCount < 2) {
      files[fileCount++] = argv[i];
    } else {
      return mistake(std::string("one file name too many: ") + argv[i]);
    }
  }
  if (fileCount < 2) return mistake("needs the OBJ file and the model file to write");
  std::ifstream input(files[0], std::ios::binary);
  if (!input) {
    std::fprintf(stderr, "objconvert: cannot read %s\n", files[0].c_str());
    return 1;
  }
  std::stringstream text;
  text << input.rdbuf();
  MeshObjectX mesh;
  std::string error;
  if (!convertObj(text.str(), options, mesh, error)) {
    std::fprintf(stderr, "objconvert: %s: %s\n", files[0].c_str(), error.c_str());
    return 1;
  }
  if (!saveModel(mesh, files[1].c_str())) {
    std::fprintf(stderr, "objconvert: cannot write %s\n", files[1].c_str());
    return 1;
  }
  std::printf("%s: %zu triangles\n", files[1].c_str(), mesh.frames[0].triangles.size() / 3);
  return 0;
}
