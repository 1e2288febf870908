// The C entry points of Gl.h, each calling its realisation in raster (Rasterizer.h).
#include "rasterizer/Gl.h"
#include "rasterizer/Rasterizer.h"

// A void function may return a void expression, so one form serves every row.
#define RASTERIZER_DEFINE_GL(result, name, parameters, arguments) \
  extern "C" result name parameters { return raster::name arguments; }
RASTERIZER_GL_ENTRY_POINTS(RASTERIZER_DEFINE_GL)
#undef RASTERIZER_DEFINE_GL
