// Benchmarks of the 3D layer at 320 x 240 on one thread: a 10,000-triangle model drawn by the
// engine's rasterizer (through cmdDrawObject, and as plain vertex arrays) against the same vertex
// arrays drawn by OSMesa (loaded with dlopen, drawing into a frame of its own, finished each
// iteration); and the cost of mixing 2D and 3D drawing in one frame against the sum of its parts.
//
// OSMesa gets the same state as the layer's: projection and camera read back from our rasterizer,
// one directional light with colour material, depth test, 16-bit RGB565 frame and depth.
// Run: scripts/bench gfx3d (LP_NUM_THREADS=0 keeps OSMesa on one thread as well).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands/gfx2d/PrimitiveCommands.h"
#include "commands/gfx2d/SpriteCommands.h"
#include "commands/gfx3d/ObjectCommands.h"
#include "commands/gfx3d/SceneCommands.h"
#include "../../tests/gfx3d/oracle/OsMesaOracle.h"
#include "registry/Services.h"
#include "gfx2d/OpenGLRainbows.h"
#include "gfx3d/GlTarget.h"
#include "gfx3d/Rainbows3D.h"
#include "gfx3d/RendererAccess.h"
#include "rasterizer/Gl.h"

namespace {

constexpr int32_t kSlot = 1;
constexpr int kRows = 50, kColumns = 100;  // 2 triangles per cell: 10,000 triangles
constexpr int64_t kTriangles = 2LL * kRows * kColumns;
constexpr int kStride = sizeof(RenderVertex);

// The display, the 3D state and the model, made once for the whole run.
void setUpOnce() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  renderer = new OpenGLRainbows();
  renderer->initDisplay(nullptr, 320, 240, 0, 60, 0);
  attachRenderer(renderer);
  rainbows3D = new Rainbows3D();
  cmdSetBlendMode(0);
  // A bumpy sheet facing the camera, in strips of rows, with changing colours.
  cmdStartObject(kSlot);
  for (int row = 0; row < kRows; ++row) {
    cmdNewStrip();
    for (int column = 0; column <= kColumns; ++column) {
      for (int k = 1; k >= 0; --k) {
        const double x = column / static_cast<double>(kColumns) * 4 - 2;
        const double y = (row + k) / static_cast<double>(kRows) * 3 - 1.5;
        const double z = 0.2 * std::sin(x * 3) * std::cos(y * 3);
        cmdAddVertex(x, y, z, 0, 0, (column * 2) + 256 * (row * 5) + 65536 * 128);
      }
    }
  }
  cmdEndObject();
}

void beginFrame() {
  cmdBeginScene3D(0.5, 50, 60);
  cmdSetCamera(0, 0, 3.2, 0, 0, 0);
  cmdSetLight(0, 0xFFFFFF, 0, 0, 0, -0.3, -0.5, -1, 180);
}

const std::vector<RenderVertex>& sheet() { return rainbows3D->slot(kSlot)->meshes[0]->frames[0].triangles; }

void addTriangleRate(benchmark::State& state) {
  state.counters["triangles/s"] =
      benchmark::Counter(static_cast<double>(kTriangles), benchmark::Counter::kIsIterationInvariantRate);
}

// Vertex arrays of the sheet with position, normal and colour, drawn with gl.
template <typename Gl>
void drawSheetArrays(Gl& gl) {
  const auto* base = reinterpret_cast<const char*>(sheet().data());
  gl.glEnableClientState(GL_VERTEX_ARRAY);
  gl.glEnableClientState(GL_NORMAL_ARRAY);
  gl.glEnableClientState(GL_COLOR_ARRAY);
  gl.glVertexPointer(3, GL_FLOAT, kStride, base + offsetof(RenderVertex, position));
  gl.glNormalPointer(GL_FLOAT, kStride, base + offsetof(RenderVertex, normal));
  gl.glColorPointer(3, GL_FLOAT, kStride, base + offsetof(RenderVertex, red));
  gl.glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(sheet().size()));
  gl.glDisableClientState(GL_VERTEX_ARRAY);
  gl.glDisableClientState(GL_NORMAL_ARRAY);
  gl.glDisableClientState(GL_COLOR_ARRAY);
}

// The engine's own entry points, as a table like OSMesa's.
struct OurGl {
  static void glEnableClientState(GLenum cap) { ::glEnableClientState(cap); }
  static void glDisableClientState(GLenum cap) { ::glDisableClientState(cap); }
  static void glVertexPointer(GLint n, GLenum t, GLsizei s, const void* p) { ::glVertexPointer(n, t, s, p); }
  static void glNormalPointer(GLenum t, GLsizei s, const void* p) { ::glNormalPointer(t, s, p); }
  static void glColorPointer(GLint n, GLenum t, GLsizei s, const void* p) { ::glColorPointer(n, t, s, p); }
  static void glDrawArrays(GLenum m, GLint f, GLsizei n) { ::glDrawArrays(m, f, n); }
};

void DrawObject_ours(benchmark::State& state) {
  setUpOnce();
  beginFrame();
  for (auto _ : state) {
    cmdClearDepth();
    cmdDrawObject(kSlot, 0, 0, 0, 0);
  }
  addTriangleRate(state);
}

void DrawArrays_ours(benchmark::State& state) {
  setUpOnce();
  beginFrame();
  OurGl gl;
  for (auto _ : state) {
    glClear(GL_DEPTH_BUFFER_BIT);
    drawSheetArrays(gl);
  }
  addTriangleRate(state);
}

// OSMesa with the layer's state, or null (the benchmark then says why and is skipped).
OsMesaOracle* osMesa(std::string& why) {
  static bool tried = false, ok = false;
  static std::string failure;
  if (!tried) {
    tried = true;
    setUpOnce();
    beginFrame();
    ok = osMesaOracle().start(320, 240, failure);
    if (ok) {
      OracleGl& gl = osMesaOracle().gl;
      float projection[16], camera[16];
      glGetFloatv(GL_PROJECTION_MATRIX, projection);
      glGetFloatv(GL_MODELVIEW_MATRIX, camera);
      gl.glMatrixMode(GL_PROJECTION);
      gl.glLoadMatrixf(projection);
      gl.glMatrixMode(GL_MODELVIEW);
      gl.glLoadMatrixf(camera);
      const float length = std::sqrt(0.3f * 0.3f + 0.5f * 0.5f + 1.0f);
      const float position[4] = {0.3f / length, 0.5f / length, 1 / length, 0};
      const float white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
      gl.glLightfv(GL_LIGHT0, GL_POSITION, position);
      gl.glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
      gl.glLightfv(GL_LIGHT0, GL_SPECULAR, black);
      gl.glEnable(GL_LIGHTING);
      gl.glEnable(GL_LIGHT0);
      gl.glEnable(GL_COLOR_MATERIAL);
      gl.glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
      gl.glEnable(GL_DEPTH_TEST);
      gl.glDepthFunc(GL_LESS);
      gl.glShadeModel(GL_SMOOTH);
      gl.glColor4f(1, 1, 1, 1);
    }
  }
  why = failure;
  return ok ? &osMesaOracle() : nullptr;
}

void DrawArrays_osmesa(benchmark::State& state) {
  std::string why;
  OsMesaOracle* oracle = osMesa(why);
  if (oracle == nullptr) {
    state.SkipWithError(why.c_str());
    return;
  }
  for (auto _ : state) {
    oracle->gl.glClear(GL_DEPTH_BUFFER_BIT);
    drawSheetArrays(oracle->gl);
    oracle->gl.glFinish();
  }
  addTriangleRate(state);
}

// A frame mixing 2D and 3D: a 2D background, the model, a 2D bar over it. Against the same three
// drawings timed alone (Frame/2d_parts and Frame/3d_part): with no hand-over, the mixed frame
// costs their sum.
void Frame_mixed(benchmark::State& state) {
  setUpOnce();
  beginFrame();
  for (auto _ : state) {
    cmdFillRect(0, 0, 319, 239, 0x203040);
    cmdClearDepth();
    cmdDrawObject(kSlot, 0, 0, 0, 0);
    cmdFillRect(0, 100, 319, 139, 0x0000FF);
  }
}

void Frame_2dParts(benchmark::State& state) {
  setUpOnce();
  beginFrame();
  for (auto _ : state) {
    cmdFillRect(0, 0, 319, 239, 0x203040);
    cmdFillRect(0, 100, 319, 139, 0x0000FF);
  }
}

void Frame_3dPart(benchmark::State& state) {
  setUpOnce();
  beginFrame();
  for (auto _ : state) {
    cmdClearDepth();
    cmdDrawObject(kSlot, 0, 0, 0, 0);
  }
}

// One 2D pixel after a 3D point and back: what a switch between the layers costs by itself.
void Handover_both_ways(benchmark::State& state) {
  setUpOnce();
  beginFrame();
  for (auto _ : state) {
    cmdFillRect(0, 0, 0, 0, 0xFFFFFF);
    cmdDrawPoint3D(0, 0, 0, 1, 0xFF);
  }
}

}  // namespace

BENCHMARK(DrawObject_ours)->Name("DrawObject10k/ours")->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(DrawArrays_ours)->Name("DrawArrays10k/ours")->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(DrawArrays_osmesa)->Name("DrawArrays10k/osmesa")->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Frame_mixed)->Name("Frame/mixed_2d_3d")->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(Frame_2dParts)->Name("Frame/2d_parts")->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(Frame_3dPart)->Name("Frame/3d_part")->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(Handover_both_ways)->Name("Handover/both_ways")->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
