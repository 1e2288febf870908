// CanvasPresenter. See CanvasPresenter.h.
#include "gfx2d/web/CanvasPresenter.h"

#include <emscripten.h>

#include <cstring>

// Sizes the canvas to the frame times the largest whole factor of DEVICE pixels that fits the
// canvas's parent element (the page's stage), at least 1, and again whenever the window, the stage
// or the zoom changes: the canvas holds that many device pixels and its CSS size is that over the
// device pixel ratio, so each game pixel covers whole device pixels at any zoom. The frame itself
// goes to an off-screen canvas of its own size, which is then drawn enlarged without smoothing.
// clang-format off
EM_JS(int, canvasOpen, (int width, int height), {
  var canvas = document.getElementById('screen');
  if (!canvas) return 0;
  var frame = document.createElement('canvas');
  frame.width = width;
  frame.height = height;
  var fit = function() {
    var box = canvas.parentElement && canvas.parentElement != document.body ? canvas.parentElement : null;
    var ratio = window.devicePixelRatio || 1;
    var room = box ? [box.clientWidth, box.clientHeight] : [window.innerWidth, window.innerHeight];
    var factor = Math.max(1, Math.floor(Math.min(room[0] * ratio / width, room[1] * ratio / height)));
    if (canvas.width != width * factor || canvas.height != height * factor) {
      canvas.width = width * factor;
      canvas.height = height * factor;
    }
    canvas.style.width = (width * factor / ratio) + 'px';
    canvas.style.height = (height * factor / ratio) + 'px';
    var context = canvas.getContext('2d');
    context.imageSmoothingEnabled = false;
    context.drawImage(frame, 0, 0, canvas.width, canvas.height);
  };
  Module.pairlyCanvas = {
    frame: frame,
    frameContext: frame.getContext('2d'),
    image: new ImageData(width, height),
    canvas: canvas,
    fit: fit
  };
  window.addEventListener('resize', fit);
  if (canvas.parentElement && window.ResizeObserver) new ResizeObserver(fit).observe(canvas.parentElement);
  fit();
  return 1;
});
// clang-format on

// clang-format off
EM_JS(void, canvasShow, (const uint8_t* rgba, int bytes), {
  var c = Module.pairlyCanvas;
  c.image.data.set(HEAPU8.subarray(rgba, rgba + bytes));
  c.frameContext.putImageData(c.image, 0, 0);
  var context = c.canvas.getContext('2d');
  context.imageSmoothingEnabled = false;
  context.drawImage(c.frame, 0, 0, c.canvas.width, c.canvas.height);
});
// clang-format on

void CanvasPresenter::widen(const uint16_t* pixels, size_t count, uint8_t* out) {
  for (size_t n = 0; n < count; ++n) {
    const uint16_t p = pixels[n];
    out[4 * n] = static_cast<uint8_t>((p >> 11) << 3);
    out[4 * n + 1] = static_cast<uint8_t>(((p >> 5) & 0x3F) << 2);
    out[4 * n + 2] = static_cast<uint8_t>((p & 0x1F) << 3);
    out[4 * n + 3] = 255;
  }
}

bool CanvasPresenter::open(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return false;
  rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
  return canvasOpen(width, height) != 0;
}

void CanvasPresenter::show(const uint16_t* pixels, int32_t width, int32_t height) {
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (width <= 0 || height <= 0 || count * 4 != rgba.size()) return;
  // An idle menu shows the same frame fifty times a second; only a changed one costs the widening
  // and the canvas's drawing.
  if (previous.size() != count || std::memcmp(previous.data(), pixels, count * sizeof(uint16_t)) != 0) {
    previous.assign(pixels, pixels + count);
    widen(pixels, count, rgba.data());
    canvasShow(rgba.data(), static_cast<int>(rgba.size()));
  }
  ++frames;
  if (onFrame) onFrame(rgba.data(), width, height, frames);
}
