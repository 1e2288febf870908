// Replays a fuzz target's seed corpus through its entry point, for builds without libFuzzer (the
// normal compiler, the sanitizer build, the handheld build): every argument is a seed file or a
// folder of them, and each seed is handed once to LLVMFuzzerTestOneInput, in name order.
//
// A crash, a sanitizer report or a broken engine assertion fails the run as such. Besides, the run
// fails (status 1, with a line saying why) when an argument cannot be read or the arguments hold
// no seed at all, so that a lost corpus cannot pass as an empty success.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Targets that set themselves up define it; the others get this weak stand-in.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

// The seed files an argument names: itself, or the regular files below it.
bool collectSeeds(const fs::path& argument, std::vector<fs::path>& seeds) {
  std::error_code error;
  if (fs::is_regular_file(argument, error)) {
    seeds.push_back(argument);
    return true;
  }
  if (!fs::is_directory(argument, error)) {
    std::fprintf(stderr, "seed replay: %s is neither a file nor a folder\n", argument.c_str());
    return false;
  }
  for (fs::recursive_directory_iterator it(argument, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file(error)) seeds.push_back(it->path());
  }
  if (error) {
    std::fprintf(stderr, "seed replay: cannot list %s: %s\n", argument.c_str(), error.message().c_str());
    return false;
  }
  return true;
}

bool readSeed(const fs::path& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s SEED-FILE-OR-FOLDER...\n", argv[0]);
    return 2;
  }
  std::vector<fs::path> seeds;
  for (int i = 1; i < argc; ++i) {
    if (!collectSeeds(argv[i], seeds)) return 1;
  }
  if (seeds.empty()) {
    std::fprintf(stderr, "seed replay: no seeds in the given folders\n");
    return 1;
  }
  std::sort(seeds.begin(), seeds.end());
  if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);
  std::vector<uint8_t> bytes;
  for (const fs::path& seed : seeds) {
    if (!readSeed(seed, bytes)) {
      std::fprintf(stderr, "seed replay: cannot read %s\n", seed.c_str());
      return 1;
    }
    // An empty vector's data() may be null; libFuzzer hands a valid pointer even for no bytes.
    const uint8_t none = 0;
    LLVMFuzzerTestOneInput(bytes.empty() ? &none : bytes.data(), bytes.size());
  }
  std::fprintf(stderr, "seed replay: %zu seeds\n", seeds.size());
  return 0;
}
