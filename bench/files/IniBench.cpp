// INI loading and lookups on a 10,000-entry settings file (100 sections of 100 keys), reported as
// entries per second; inih, a small C INI parser, loads the same file into a comparable table.
#include <benchmark/benchmark.h>
#include <ini.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "files/IniFile.h"

namespace {

constexpr int kSections = 100;
constexpr int kKeysPerSection = 100;
constexpr int kEntries = kSections * kKeysPerSection;

std::string sectionName(int s) { return "Section" + std::to_string(s); }
std::string keyName(int k) { return "Key" + std::to_string(k); }

// Writes the benchmark file once and returns its path.
const std::string& benchFile() {
  static const std::string path = [] {
    std::string name = "/tmp/ini-bench-" + std::to_string(getpid()) + ".ini";
    FILE* file = std::fopen(name.c_str(), "wb");
    for (int s = 0; s < kSections; ++s) {
      std::fprintf(file, "[%s]\r\n", sectionName(s).c_str());
      for (int k = 0; k < kKeysPerSection; ++k)
        std::fprintf(file, "%s = value of entry %d in section %d\r\n", keyName(k).c_str(), k, s);
    }
    std::fclose(file);
    std::atexit([] { std::remove(path.c_str()); });
    return name;
  }();
  return path;
}

void iniLoad(benchmark::State& state) {
  for (auto _ : state) {
    IniFile table;
    table.load(benchFile().c_str());
    benchmark::DoNotOptimize(table.sections.data());
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(iniLoad)->Name("ini_load/ours")->Unit(benchmark::kMillisecond);

void iniLookup(benchmark::State& state) {
  IniFile table;
  table.load(benchFile().c_str());
  std::mt19937 random(1);
  std::vector<std::pair<std::string, std::string>> queries;
  for (int i = 0; i < 1024; ++i)
    queries.emplace_back(sectionName(random() % kSections), keyName(random() % kKeysPerSection));
  size_t next = 0;
  for (auto _ : state) {
    const auto& query = queries[next++ & 1023];
    benchmark::DoNotOptimize(table.find(query.first.c_str(), query.second.c_str()));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(iniLookup);

// The peer: inih parses, the handler builds the same section/entry table.
int collect(void* user, const char* section, const char* name, const char* value) {
  auto& sections = *static_cast<std::vector<IniSection>*>(user);
  if (sections.empty() || sections.back().name != section) sections.push_back(IniSection{section, {}});
  sections.back().entries.push_back(IniEntry{name, value});
  return 1;
}

void inihLoad(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<IniSection> sections;
    ini_parse(benchFile().c_str(), collect, &sections);
    benchmark::DoNotOptimize(sections.data());
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(inihLoad)->Name("ini_load/inih")->Unit(benchmark::kMillisecond);

}  // namespace
