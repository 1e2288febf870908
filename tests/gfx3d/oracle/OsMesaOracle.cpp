// OsMesaOracle. See OsMesaOracle.h.
#include "OsMesaOracle.h"

#include <dlfcn.h>

namespace {

// OSMesa's own values: its RGB565 colour format and the pixel-store name of the row order.
constexpr GLenum kOsMesaRgb565 = 0x5;
constexpr GLint kOsMesaYUp = 0x11;

// Looks up one symbol into the given pointer; only the first name found missing is kept, so the
// error names that one.
template <typename Function>
void resolve(void* library, const char* name, Function& function, std::string& missing) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  if (function == nullptr && missing.empty()) missing = name;
}

}  // namespace

bool OsMesaOracle::start(int newWidth, int newHeight, std::string& why) {
  width = newWidth;
  height = newHeight;
  // The frame is sized before the context is made, because makeCurrent binds this buffer as the
  // colour target.
  pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  // The library and its entry points are loaded once; later starts only resize the frame and
  // remake the context.
  if (library == nullptr) {
    for (const char* name : {"libOSMesa.so.8", "libOSMesa.so"}) {
      library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
      if (library != nullptr) break;
    }
    if (library == nullptr) {
      why = std::string("OSMesa cannot be loaded: ") + dlerror();
      return false;
    }
    std::string missing;
    resolve(library, "OSMesaCreateContextExt", createContext, missing);
    resolve(library, "OSMesaMakeCurrent", makeCurrent, missing);
    resolve(library, "OSMesaDestroyContext", destroyContext, missing);
    resolve(library, "OSMesaPixelStore", pixelStore, missing);
#define ORACLE_GL_RESOLVE(result, name, parameters, arguments) resolve(library, #name, gl.name, missing);
    RASTERIZER_GL_ENTRY_POINTS(ORACLE_GL_RESOLVE)
#undef ORACLE_GL_RESOLVE
    if (!missing.empty()) {
      why = "OSMesa lacks " + missing;
      // Closing and clearing the handle lets a later start try the load again.
      dlclose(library);
      library = nullptr;
      return false;
    }
  }
  return restart(why);
}

bool OsMesaOracle::restart(std::string& why) {
  if (context != nullptr) destroyContext(context);
  context = createContext(kOsMesaRgb565, 16, 0, 0, nullptr);
  if (context == nullptr || !makeCurrent(context, pixels.data(), GL_UNSIGNED_SHORT_5_6_5, width, height)) {
    why = "no OSMesa context";
    // A cleared context keeps isActive false, so no call is forwarded to a broken context.
    context = nullptr;
    return false;
  }
  // A zero Y-up setting puts row 0 at the top, as the engine's frame has it.
  pixelStore(kOsMesaYUp, 0);
  gl.glViewport(0, 0, width, height);
  return true;
}

const std::vector<uint16_t>& OsMesaOracle::frame() {
  // Without a context there is nothing to finish, and the frame is returned as it stands.
  if (context != nullptr) gl.glFinish();
  return pixels;
}

OsMesaOracle& osMesaOracle() {
  static OsMesaOracle instance;
  return instance;
}
