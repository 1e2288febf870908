// The GL entry points of the oracle test program: each call goes to OSMesa while the oracle is
// active, then to the engine's rasterizer, whose answer the caller gets. These stand in for the
// rasterizer's own entry points (rasterizer/GlEntryPoints.cpp) in this program only.
#include <cstring>

#include "OsMesaOracle.h"
#include "rasterizer/Rasterizer.h"

namespace {

// Whether the oracle takes a call. Smoothing of lines and points is kept from it: OSMesa would draw
// them antialiased, which with the alpha test turns into wider lines and round points, while the
// engine's rasterizer (as the platform's) draws them aliased; so both draw aliased ones.
template <typename... Arguments>
bool oracleTakes(const char*, Arguments...) {
  return true;
}
bool oracleTakes(const char* name, GLenum cap) {
  return !(std::strcmp(name, "glEnable") == 0 &&
           (cap == GL_LINE_SMOOTH || cap == GL_POINT_SMOOTH || cap == GL_POLYGON_SMOOTH));
}

}  // namespace

#define ORACLE_UNPACK(...) __VA_OPT__(, ) __VA_ARGS__
#define ORACLE_TEE(result, name, parameters, arguments)                                                            \
  extern "C" result name parameters {                                                                              \
    if (osMesaOracle().isActive() && oracleTakes(#name ORACLE_UNPACK arguments)) osMesaOracle().gl.name arguments; \
    return raster::name arguments;                                                                                 \
  }
RASTERIZER_GL_ENTRY_POINTS(ORACLE_TEE)
#undef ORACLE_TEE
