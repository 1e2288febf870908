// OsMesaLibrary. See OsMesaLibrary.h.
#define GL_GLEXT_PROTOTYPES 1  // the table names glWindowPos2i
#include "gfx3d/host/OsMesaLibrary.h"

#include <dlfcn.h>

#include <cstdio>

#include "gfx3d/host/GlEntryPoints.h"

namespace {

// The run-time name of the library first, then the development link for unusual installations.
constexpr const char* kLibraryNames[] = {"libOSMesa.so.8", "libOSMesa.so"};

// Stores dlsym's result for name, which is null when the symbol is absent. The missing argument
// keeps only the first name not found, so the failure message reports that one name. Every lookup
// still runs, and load ignores the return value.
template <typename Function>
bool resolve(void* library, const char* name, Function& function, const char*& missing) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  if (function == nullptr && missing == nullptr) missing = name;
  return function != nullptr;
}

}  // namespace

bool OsMesaLibrary::load() {
  // State is set to failed before any work, so every early return below leaves it failed. Later
  // calls then answer false without trying again or printing the message a second time; only the
  // full path at the end sets it to loaded.
  if (state != 0) return state > 0;
  state = -1;
  void* library = nullptr;
  for (const char* name : kLibraryNames) {
    library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (library != nullptr) break;
  }
  if (library == nullptr) {
    std::fprintf(stderr,
                 "3D drawing is off: the OSMesa library could not be loaded (%s). Install it (Debian: libosmesa6) "
                 "to draw in 3D.\n",
                 dlerror());
    return false;
  }
  const char* missing = nullptr;
  resolve(library, "OSMesaCreateContextExt", createContextExt, missing);
  resolve(library, "OSMesaMakeCurrent", makeCurrent, missing);
  resolve(library, "OSMesaDestroyContext", destroyContext, missing);
  resolve(library, "OSMesaPixelStore", pixelStore, missing);
  // Entries are resolved into a local table, so a library lacking any one of them leaves
  // glFunctions entirely null.
  GlFunctionTable table;
#define GL_RESOLVE(result, name, parameters, arguments) resolve(library, #name, table.name, missing);
  GL_ENTRY_POINTS(GL_RESOLVE)
#undef GL_RESOLVE
  if (missing != nullptr) {
    std::fprintf(stderr, "3D drawing is off: the OSMesa library lacks %s.\n", missing);
    return false;
  }
  // The library stays loaded for the rest of the process.
  glFunctions = table;
  state = 1;
  return true;
}

OsMesaLibrary& osMesaLibrary() {
  static OsMesaLibrary instance;
  return instance;
}
