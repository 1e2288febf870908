// OSMesa as a test oracle for the engine's rasterizer: loaded with dlopen under names of its own,
// so it and the engine's rasterizer live in one process.
//
// While the oracle is active, every GL call of the 3D layer goes to both (TeeEntryPoints.cpp): the
// engine's rasterizer draws into the BackBuffer, OSMesa into a frame of the oracle's, and a test
// compares the two.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rasterizer/Gl.h"

// OSMesa's GL entry points, resolved from the library.
struct OracleGl {
// NOLINTNEXTLINE(bugprone-macro-parentheses): the parameter list is one in parentheses already.
#define ORACLE_GL_MEMBER(result, name, parameters, arguments) result(*name) parameters = nullptr;
  RASTERIZER_GL_ENTRY_POINTS(ORACLE_GL_MEMBER)
#undef ORACLE_GL_MEMBER
};

class OsMesaOracle {
 public:
  // Loads the library and makes a context drawing into a width x height RGB565 frame of its own
  // (row 0 at the top) with a 16-bit depth buffer. False, with why, when that cannot be had.
  bool start(int width, int height, std::string& why);
  // Drops the context and makes a fresh one (every GL state back to its initial value).
  bool restart(std::string& why);
  // Calls go to OSMesa only while active.
  void setActive(bool on) { active = on; }
  bool isActive() const { return active && context != nullptr; }
  // The oracle's frame, landed (glFinish).
  const std::vector<uint16_t>& frame();

  OracleGl gl;

 private:
  void* library = nullptr;
  void* context = nullptr;
  void* (*createContext)(GLenum format, GLint depthBits, GLint stencilBits, GLint accumBits, void* share) = nullptr;
  GLboolean (*makeCurrent)(void* context, void* buffer, GLenum type, GLsizei width, GLsizei height) = nullptr;
  void (*destroyContext)(void* context) = nullptr;
  void (*pixelStore)(GLint name, GLint value) = nullptr;
  std::vector<uint16_t> pixels;
  int width = 0, height = 0;
  bool active = false;
};

// The one oracle the tee entry points forward to.
OsMesaOracle& osMesaOracle();
