// The OSMesa binding and the seam functions of GlTarget.h on the host.
#define GL_GLEXT_PROTOTYPES 1  // glWindowPos2i
#include "gfx3d/host/OsMesaTarget.h"

#include <cstdio>
#include <initializer_list>

#include "gfx3d/GlTarget.h"
#include "gfx3d/host/GlEntryPoints.h"
#include "gfx3d/host/OsMesaLibrary.h"

void OsMesaTarget::attach(uint16_t* newPixels, int newWidth, int newHeight) {
  // Finishing first makes GL copy any pending drawing into the old buffer before the context is
  // pointed at the new one.
  finish();
  pixels = newPixels;
  width = newWidth;
  height = newHeight;
  glStale = true;
  // Without a context, nothing is bound here; prepare binds the buffer when it creates the
  // context. Either way glStale makes the next prepare upload the new buffer's pixels.
  if (context != nullptr && pixels != nullptr) {
    OsMesaLibrary& library = osMesaLibrary();
    library.makeCurrent(context, pixels, GL_UNSIGNED_SHORT_5_6_5, width, height);
    library.pixelStore(OSMESA_Y_UP, 0);
  }
}

bool OsMesaTarget::prepare() {
  if (pixels == nullptr || width <= 0 || height <= 0) return false;
  if (context == nullptr) {
    // The rasterizer library is loaded here, on first 3D use.
    OsMesaLibrary& library = osMesaLibrary();
    if (!library.load()) return false;
    // The context renders RGB565 with 16 depth bits and no stencil or accumulation buffer;
    // GL_UNSIGNED_SHORT_5_6_5 in makeCurrent matches the uint16_t buffer.
    context = library.createContextExt(OSMESA_RGB_565, 16, 0, 0, nullptr);
    if (context == nullptr) {
      std::printf("OSMesa context could not be created\n");
      return false;
    }
    if (!library.makeCurrent(context, pixels, GL_UNSIGNED_SHORT_5_6_5, width, height)) {
      std::printf("OSMesa context could not be made current\n");
      // The context is destroyed and cleared, so the next prepare starts again from creation; the
      // library itself stays loaded.
      library.destroyContext(context);
      context = nullptr;
      return false;
    }
    library.pixelStore(OSMESA_Y_UP, 0);
    glViewport(0, 0, width, height);
    glStale = true;
  }
  // Uploading happens only when 2D drawing changed the buffer since GL last saw it. Setting
  // glDrawn makes the next finish call glFinish so GL's drawing reaches our buffer.
  if (glStale) upload();
  glDrawn = true;
  return true;
}

void OsMesaTarget::finish() {
  if (context == nullptr || !glDrawn) return;
  glFinish();
  glDrawn = false;
}

void OsMesaTarget::destroy() {
  if (context == nullptr) return;
  finish();
  osMesaLibrary().destroyContext(context);
  context = nullptr;
  glStale = true;
}

void OsMesaTarget::upload() {
  // Draw our pixels over GL's colour buffer with every fragment operation off; rows go top down,
  // hence the raster position at the top and the negative zoom.
  glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_PIXEL_MODE_BIT | GL_CURRENT_BIT);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  for (GLenum capability : {GL_DEPTH_TEST, GL_STENCIL_TEST, GL_ALPHA_TEST, GL_BLEND, GL_FOG, GL_TEXTURE_2D, GL_LIGHTING,
                            GL_SCISSOR_TEST, GL_DITHER, GL_COLOR_LOGIC_OP})
    glDisable(capability);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // An alignment of 2 fits the 2-byte pixels, and the row length is the width in pixels. For
  // example, a width of 320 means rows start 640 bytes apart.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, width);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glPixelZoom(1.0f, -1.0f);
  // glWindowPos2i sets the raster position in window coordinates, ignoring the matrices. With zoom
  // -1 the rows are written downward from y = height, so buffer row 0 lands in the top window row.
  glWindowPos2i(0, height);
  glDrawPixels(width, height, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, pixels);
  glPopClientAttrib();
  glPopAttrib();
  glStale = false;
}

namespace {

OsMesaTarget& target() {
  static OsMesaTarget instance;
  return instance;
}

}  // namespace

void setGlFrameBuffer(uint16_t* pixels, int width, int height) { target().attach(pixels, width, height); }
bool prepareGlDrawing() { return target().prepare(); }
void finishGlDrawing() { target().finish(); }
void markBackBufferChanged() { target().markChanged(); }
void destroyGlContext() { target().destroy(); }
void abandonGlContext() { target().abandon(); }
bool glContextExists() { return target().exists(); }

const char* glExtensionString() {
  // glGetString needs a current context, so without one the answer is an empty string and GL is
  // not called.
  if (!target().exists()) return "";
  const GLubyte* text = glGetString(GL_EXTENSIONS);
  return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}
