// Benchmarks of the 3D layer at 320 x 240: a 10,000-triangle model drawn through cmdDrawObject
// against the same triangles drawn with plain OSMesa vertex arrays in the same context, and the
// cost of handing the BackBuffer between 2D and 3D drawing.
//
// Each iteration ends with the rasterizer finished (the frame landed in the BackBuffer), so the
// rasterizer's work is in every figure. Times are wall-clock: the rasterizer runs on threads
// of its own. Run: build-bench/bench/gfx3d/gfx3d_bench
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/Services.h"
#include "gfx2d/OpenGLRainbows.h"
#include "gfx2d/PrimitiveCommands.h"
#include "gfx2d/SpriteCommands.h"
#include "gfx3d/GlTarget.h"
#include "gfx3d/ObjectCommands.h"
#include "gfx3d/Rainbows3D.h"
#include "gfx3d/RendererAccess.h"
#include "gfx3d/SceneCommands.h"
#include "rasterizer/Gl.h"

namespace {

constexpr int32_t kSlot = 1;
constexpr int kRows = 50, kColumns = 100;  // 2 triangles per cell: 10,000 triangles
constexpr int64_t kTriangles = 2LL * kRows * kColumns;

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

// Also draws a point and a line once: the rasterizer compiles its code for a new kind of drawing on
// first use, which would otherwise land in the first iteration.
void beginFrame() {
  cmdBeginScene3D(0.5, 50, 60);
  cmdSetCamera(0, 0, 3.2, 0, 0, 0);
  cmdSetLight(0, 0xFFFFFF, 0, 0, 0, -0.3, -0.5, -1, 180);
  cmdDrawPoint3D(0, 0, 0, 1, 0xFF);
  cmdFillRect(0, 0, 0, 0, 0xFFFFFF);
  cmdDrawPoint3D(0, 0, 0, 1, 0xFF);
  finishGlDrawing();
}

void DrawObject_ours(benchmark::State& state) {
  setUpOnce();
  beginFrame();
  for (auto _ : state) {
    cmdClearDepth();
    cmdDrawObject(kSlot, 0, 0, 0, 0);
    finishGlDrawing();
  }
  state.counters["triangles/s"] =
      benchmark::Counter(static_cast<double>(kTriangles), benchmark::Counter::kIsIterationInvariantRate);
}

// The same triangles as a tight array of position, normal and colour, drawn with the same state.
void DrawObject_osmesa(benchmark::State& state) {
  setUpOnce();
  beginFrame();
  struct Vertex {
    float position[3], normal[3], colour[3];
  };
  std::vector<Vertex> vertices;
  for (const RenderVertex& v : rainbows3D->slot(kSlot)->meshes[0]->frames[0].triangles)
    vertices.push_back({{v.position[0], v.position[1], v.position[2]},
                        {v.normal[0], v.normal[1], v.normal[2]},
                        {v.red, v.green, v.blue}});
  for (auto _ : state) {
    glClear(GL_DEPTH_BUFFER_BIT);
    glColor4f(1, 1, 1, 1);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(Vertex), vertices[0].position);
    glNormalPointer(GL_FLOAT, sizeof(Vertex), vertices[0].normal);
    glColorPointer(3, GL_FLOAT, sizeof(Vertex), vertices[0].colour);
    glEnable(GL_COLOR_MATERIAL);
    glPushMatrix();
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    glPopMatrix();
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glFinish();
  }
  state.counters["triangles/s"] =
      benchmark::Counter(static_cast<double>(kTriangles), benchmark::Counter::kIsIterationInvariantRate);
}

// One hand-over each way: a 2D pixel after 3D drawing (GL finishes into the BackBuffer), then a
// 3D point after it (the BackBuffer goes up into GL).
void Handover_both_ways(benchmark::State& state) {
  setUpOnce();
  beginFrame();
  for (auto _ : state) {
    cmdFillRect(0, 0, 0, 0, 0xFFFFFF);
    cmdDrawPoint3D(0, 0, 0, 1, 0xFF);
  }
}

// The 2D-to-3D direction alone: upload of the BackBuffer into GL.
void Handover_upload(benchmark::State& state) {
  setUpOnce();
  beginFrame();
  for (auto _ : state) {
    markBackBufferChanged();
    prepareGlDrawing();
  }
}

// The 3D-to-2D direction alone: GL finished into the BackBuffer after a one-point drawing.
void Handover_finish(benchmark::State& state) {
  setUpOnce();
  beginFrame();
  for (auto _ : state) {
    cmdDrawPoint3D(0, 0, 0, 1, 0xFF);
    finishGlDrawing();
  }
}

}  // namespace

BENCHMARK(DrawObject_ours)->Name("DrawObject10k/ours")->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(DrawObject_osmesa)->Name("DrawObject10k/osmesa")->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Handover_both_ways)->Name("Handover/both_ways")->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(Handover_upload)
    ->Name("Handover/upload_2d_to_3d")
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0);
BENCHMARK(Handover_finish)
    ->Name("Handover/finish_3d_to_2d")
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0);
