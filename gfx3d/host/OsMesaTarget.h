// The host's rasterizer: an OSMesa context rendering RGB565 into a frame buffer of ours, kept in
// step with what 2D drawing puts into the same buffer.
//
// OSMesa draws into a colour buffer of its own and copies it into our buffer when GL finishes.
// So before GL draws after a change made outside GL, our buffer is uploaded into GL; before
// anyone else reads or draws into the buffer after GL drew, GL is finished. Row 0 is the top row
// (OSMESA_Y_UP off).
#pragma once

#include <GL/osmesa.h>

#include <cstdint>

class OsMesaTarget {
 public:
  OsMesaTarget() = default;
  // Makes no GL call: at process exit the rasterizer's own threads and state may already be gone
  // (its exit handlers run in no order we control), and a glFinish then hangs or crashes. The end
  // sequence takes the context down before the process exits; what is left the system reclaims.
  ~OsMesaTarget() = default;
  OsMesaTarget(const OsMesaTarget&) = delete;
  OsMesaTarget& operator=(const OsMesaTarget&) = delete;

  // Uses pixels (width x height RGB565) as the frame buffer; GL's copy becomes stale.
  void attach(uint16_t* pixels, int width, int height);

  // Context current (created on first use) and our buffer's pixels in GL. False without a buffer
  // or when OSMesa fails.
  bool prepare();

  // GL's drawing copied into our buffer, if GL drew since the last finish.
  void finish();

  // Our buffer was changed outside GL.
  void markChanged() { glStale = true; }

  // Finishes GL and destroys the context (the next drawing creates a fresh one).
  void destroy();
  // Forgets the context without any GL call (the process is exiting; see the destructor).
  void abandon() {
    context = nullptr;
    glDrawn = false;
    glStale = true;
  }
  bool exists() const { return context != nullptr; }

 private:
  void upload();

  OSMesaContext context = nullptr;
  uint16_t* pixels = nullptr;
  int width = 0, height = 0;
  bool glStale = true;   // our buffer holds pixels GL has not seen
  bool glDrawn = false;  // GL may have drawn since the last finish
};
