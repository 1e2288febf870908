// The path command against a textbook A* on the same maps: open ground and mazes, 256 and 1024
// cells square, corner to corner. Each case also reports the peak heap use of one call.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <new>
#include <string>

#include "BenchMaps.h"
#include "TextbookAStar.h"
#include "commands/pathfind/PathfindCommands.h"

// Heap accounting for the peak-memory counters: every allocation carries its size in a header.
namespace {
size_t liveBytes = 0;
size_t peakBytes = 0;
constexpr size_t kHeader = 16;
}  // namespace

void* operator new(size_t size) {
  auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
  if (block == nullptr) throw std::bad_alloc();
  *reinterpret_cast<size_t*>(block) = size;
  liveBytes += size;
  if (liveBytes > peakBytes) peakBytes = liveBytes;
  return block + kHeader;
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
  if (block == nullptr) return nullptr;
  *reinterpret_cast<size_t*>(block) = size;
  liveBytes += size;
  if (liveBytes > peakBytes) peakBytes = liveBytes;
  return block + kHeader;
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
// Kept out of line: inlined into delete expressions, the header arithmetic reads to the compiler like
// freeing a pointer that new did not return.
[[gnu::noinline]] void operator delete(void* pointer) noexcept {
  if (pointer == nullptr) return;
  auto* block = static_cast<unsigned char*>(pointer) - kHeader;
  liveBytes -= *reinterpret_cast<size_t*>(block);
  std::free(block);
}
void operator delete[](void* pointer) noexcept { operator delete(pointer); }
void operator delete(void* pointer, size_t) noexcept { operator delete(pointer); }
void operator delete[](void* pointer, size_t) noexcept { operator delete(pointer); }

namespace {

enum class Shape { kOpen, kMaze };

const NumberArray& benchMap(Shape shape, int size) {
  static std::map<std::pair<int, int>, NumberArray> cache;
  auto key = std::make_pair(static_cast<int>(shape), size);
  auto found = cache.find(key);
  if (found == cache.end())
    found = cache.emplace(key, shape == Shape::kOpen ? makeOpenMap(size, 1234) : makeMazeMap(size, 5678)).first;
  return found->second;
}

int goalOf(Shape shape, int size) { return shape == Shape::kOpen ? size - 1 : size - 2; }

template <bool kOurs>
void runCase(benchmark::State& state, Shape shape, int size) {
  const NumberArray& map = benchMap(shape, size);
  const int goal = goalOf(shape, size);
  NumberArray path;
  auto once = [&] {
    return kOurs ? cmdFindPath(map, path, 0.5, 0, 0, goal, goal) : textbookFindPath(map, path, 0, 0, goal, goal);
  };
  const size_t before = liveBytes;
  peakBytes = liveBytes;
  Number length = once();
  const size_t peak = peakBytes - before;
  if (length == 0) state.SkipWithError("no path on the benchmark map");
  for (auto _ : state) {
    length = once();
    benchmark::DoNotOptimize(length);
  }
  state.counters["pathLength"] = length;
  state.counters["peakMiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
}

void registerCases() {
  for (int size : {256, 1024}) {
    for (Shape shape : {Shape::kOpen, Shape::kMaze}) {
      const std::string name = std::string(shape == Shape::kOpen ? "open" : "maze") + std::to_string(size);
      benchmark::RegisterBenchmark((name + "/ours").c_str(), runCase<true>, shape, size)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark((name + "/textbook").c_str(), runCase<false>, shape, size)
          ->Unit(benchmark::kMillisecond);
    }
  }
}

const bool registered = (registerCases(), true);

}  // namespace
