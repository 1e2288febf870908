// Value-layer benchmarks: checked RuntimeArray element access against std::vector<double>::at in
// the same run, and growing one string by 10,000 short appends (with the number of buffer
// reallocations as a counter). Each case is <case>/ours beside <case>/<peer>.
//
// Every pass hides the container from the optimiser first (benchmark::DoNotOptimize), as a game's
// array is hidden from it: a size the compiler can see lets it drop the bounds checks of a loop
// that stays inside, which measures a check nobody pays.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "runtime/RuntimeArray.h"
#include "runtime/RuntimeString.h"

namespace {

constexpr int kElements = 1000;

// Sum over a one-dimensional array through the game's access path (Number indices).
void RuntimeArrayElement(benchmark::State& state) {
  NumberArray values;
  values.dimension(kElements);
  for (int i = 0; i < kElements; ++i) values.element(i) = i;
  for (auto _ : state) {
    benchmark::DoNotOptimize(values);
    Number sum = 0;
    for (Number i = 0; i < kElements; ++i) sum += values.element(i);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(RuntimeArrayElement)->Name("index_number/ours");

// The same sum with integer indices (the access path of runtime code filling arrays).
void RuntimeArrayAt(benchmark::State& state) {
  NumberArray values;
  values.dimension(kElements);
  for (int i = 0; i < kElements; ++i) values.at(i) = i;
  for (auto _ : state) {
    benchmark::DoNotOptimize(values);
    Number sum = 0;
    for (int i = 0; i < kElements; ++i) sum += values.at(i);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(RuntimeArrayAt)->Name("index_int/ours");

// The peer: bounds-checked access of the standard library.
void VectorAt(benchmark::State& state) {
  std::vector<double> values(kElements);
  for (int i = 0; i < kElements; ++i) values.at(i) = i;
  for (auto _ : state) {
    benchmark::DoNotOptimize(values);
    double sum = 0;
    for (size_t i = 0; i < kElements; ++i) sum += values.at(i);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(VectorAt)->Name("index_int/vector_at");

// The peer with the game's kind of index: a Number converted for every access.
void VectorAtNumberIndex(benchmark::State& state) {
  std::vector<double> values(kElements);
  for (int i = 0; i < kElements; ++i) values.at(i) = i;
  for (auto _ : state) {
    benchmark::DoNotOptimize(values);
    double sum = 0;
    for (Number i = 0; i < kElements; ++i) sum += values.at(static_cast<size_t>(i));
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(VectorAtNumberIndex)->Name("index_number/vector_at");

// Two-dimensional access with Number indices, as the game's board grid uses it, against a vector
// addressed with i + 5 * j from the same Numbers.
void RuntimeArrayElementGrid(benchmark::State& state) {
  NumberArray grid;
  grid.dimension(5, 5);
  for (auto _ : state) {
    benchmark::DoNotOptimize(grid);
    Number sum = 0;
    for (Number j = 0; j < 5; ++j)
      for (Number i = 0; i < 5; ++i) sum += grid.element(i, j);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 25);
}
BENCHMARK(RuntimeArrayElementGrid)->Name("grid_5x5/ours");

void VectorAtGrid(benchmark::State& state) {
  std::vector<double> grid(25);
  for (auto _ : state) {
    benchmark::DoNotOptimize(grid);
    double sum = 0;
    for (Number j = 0; j < 5; ++j)
      for (Number i = 0; i < 5; ++i) sum += grid.at(static_cast<size_t>(i) + 5 * static_cast<size_t>(j));
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 25);
}
BENCHMARK(VectorAtGrid)->Name("grid_5x5/vector_at");

constexpr int kAppends = 10000;
constexpr char kPiece[] = "card07,";  // 7 bytes

// Appends 10,000 short texts onto one string. Counters: reallocations (buffer growths, each one
// allocator call), buffer_moves (growths that moved the text) and bytes of growth per reallocation.
void RuntimeStringAppend(benchmark::State& state) {
  int64_t reallocations = 0;
  int64_t moves = 0;
  int64_t grownBytes = 0;
  for (auto _ : state) {
    RuntimeString text;
    const char* buffer = text.rawData();
    int32_t capacity = text.capacityBytes();
    reallocations = moves = 0;
    for (int n = 0; n < kAppends; ++n) {
      text.append(kPiece);
      if (text.capacityBytes() != capacity) {
        ++reallocations;
        capacity = text.capacityBytes();
      }
      if (text.rawData() != buffer) {
        ++moves;
        buffer = text.rawData();
      }
    }
    grownBytes = text.capacityBytes();
    benchmark::DoNotOptimize(text.rawData());
  }
  state.counters["reallocations"] = static_cast<double>(reallocations);
  state.counters["buffer_moves"] = static_cast<double>(moves);
  state.counters["growth_bytes"] = static_cast<double>(grownBytes);
  state.counters["bytes_per_realloc"] = static_cast<double>(grownBytes) / static_cast<double>(reallocations);
  state.SetItemsProcessed(state.iterations() * kAppends);
}
BENCHMARK(RuntimeStringAppend)->Name("string_append/ours");

// The peer: std::string with its geometric growth.
void StdStringAppend(benchmark::State& state) {
  int64_t reallocations = 0;
  for (auto _ : state) {
    std::string text;
    const char* buffer = text.data();
    reallocations = 0;
    for (int n = 0; n < kAppends; ++n) {
      text.append(kPiece);
      if (text.data() != buffer) {
        ++reallocations;
        buffer = text.data();
      }
    }
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["reallocations"] = static_cast<double>(reallocations);
  state.SetItemsProcessed(state.iterations() * kAppends);
}
BENCHMARK(StdStringAppend)->Name("string_append/std_string");

}  // namespace
