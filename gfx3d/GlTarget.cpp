// The seam functions of GlTarget.h over the engine's rasterizer.
#include "gfx3d/GlTarget.h"

#include "device/UpperMemory.h"
#include "rasterizer/Rasterizer.h"

namespace {

// The frame GL draws into, plus a depth buffer; depthWidth and depthHeight record the size that
// buffer was made for. ready is set by prepareGlDrawing.
struct Target {
  uint16_t* pixels = nullptr;
  int width = 0, height = 0;
  uint16_t* depth = nullptr;  // upper memory, width x height
  int depthWidth = 0, depthHeight = 0;
  bool ready = false;
};

Target target;

void* upperAllocate(uint32_t bytes) { return UpperMalloc(bytes); }
void upperRelease(void* p) { UpperFree(p); }

void releaseDepth() {
  if (target.depth != nullptr) UpperFree(target.depth);
  target.depth = nullptr;
  target.depthWidth = target.depthHeight = 0;
}

}  // namespace

void setGlFrameBuffer(uint16_t* pixels, int width, int height) {
  target.pixels = pixels;
  target.width = width;
  target.height = height;
  // A null frame or a new size detaches the rasterizer and frees the depth buffer; the next
  // prepareGlDrawing makes one of the new size.
  if (pixels == nullptr || width != target.depthWidth || height != target.depthHeight) {
    attachRasterizerFrame(nullptr, nullptr, 0, 0);
    releaseDepth();
  }
  // Only an already prepared rasterizer is reattached at once, to the new pixels with the kept
  // depth buffer.
  if (target.ready && pixels != nullptr && target.depth != nullptr)
    attachRasterizerFrame(pixels, target.depth, width, height);
}

bool prepareGlDrawing() {
  if (target.pixels == nullptr || target.width <= 0 || target.height <= 0) return false;
  if (target.depth == nullptr) {
    // Two bytes per 16-bit depth entry: 320 x 240 needs 153600 bytes.
    const uint32_t bytes = static_cast<uint32_t>(target.width) * static_cast<uint32_t>(target.height) * 2;
    target.depth = static_cast<uint16_t*>(UpperMalloc(bytes));
    if (target.depth == nullptr) return false;
    target.depthWidth = target.width;
    target.depthHeight = target.height;
    // A fresh depth buffer reads as cleared.
    for (uint32_t i = 0; i < bytes / 2; ++i) target.depth[i] = 0xFFFF;
    RasterizerMemory memory;
    memory.allocate = upperAllocate;
    memory.release = upperRelease;
    setRasterizerMemory(memory);
    attachRasterizerFrame(target.pixels, target.depth, target.width, target.height);
  }
  target.ready = true;
  return true;
}

void destroyGlContext() {
  // Nothing was prepared or taken, so there is nothing to reset or free.
  if (!target.ready && target.depth == nullptr) return;
  resetRasterizer();
  attachRasterizerFrame(nullptr, nullptr, 0, 0);
  releaseDepth();
  target.ready = false;
}

void abandonGlContext() {
  attachRasterizerFrame(nullptr, nullptr, 0, 0);
  target.depth = nullptr;
  target.depthWidth = target.depthHeight = 0;
  target.ready = false;
}

bool glContextExists() { return target.ready; }

// glGetString returns unsigned bytes; callers get them as a C string.
const char* glExtensionString() { return reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)); }
