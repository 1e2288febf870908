// The OpenGL entry points of GlEntryPoints.h, each calling through the table OsMesaLibrary fills.
// Before the library is loaded (or when it cannot be), a call does nothing and answers 0: the 3D
// layer makes no GL call without a context, so this only guards against a stray one.
#include "gfx3d/host/GlEntryPoints.h"

GlFunctionTable glFunctions;

// A void function may return a void expression, so one form serves every row.
#define GL_FORWARD(result, name, parameters, arguments)             \
  extern "C" result GLAPIENTRY name parameters {                    \
    if (glFunctions.name == nullptr) return static_cast<result>(0); \
    return glFunctions.name arguments;                              \
  }
GL_ENTRY_POINTS(GL_FORWARD)
#undef GL_FORWARD
