// Memory taken by loading models: small files whose models would grow to gigabytes (faces x
// corners x frames, a world naming one model thousands of times, a binary strip) must be refused
// with "# malloc error" and 0, or loaded, within bounded memory and without ending the process.
//
// Each load runs in a child process under an address-space limit, so that a regression fails the
// test (the child dies) instead of swapping the machine. AddressSanitizer reserves terabytes of
// address space, so under it the limit is left off and only the measured growth bounds the test.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "Gfx3dTestSupport.h"
#include "commands/gfx3d/ObjectCommands.h"
#include "gfx3d/ModelFile.h"

#if defined(__SANITIZE_ADDRESS__)
#define GFX3D_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GFX3D_TEST_ASAN 1
#endif
#endif
#ifndef GFX3D_TEST_ASAN
#define GFX3D_TEST_ASAN 0
#endif

namespace {

constexpr bool kAddressSanitizer = GFX3D_TEST_ASAN != 0;
constexpr uint64_t kAddressSpaceHeadroom = 512u << 20;
// Refused loads must not come near the loaders' memory limit.
constexpr uint64_t kRefusalGrowthLimit = 64u << 20;
// AddressSanitizer keeps freed memory in quarantine (256 MB by default) instead of handing it back,
// and peak resident memory counts it: a world whose model files are read one after the other
// leaves each file's bytes there.
constexpr uint64_t kQuarantine = kAddressSanitizer ? uint64_t{256} << 20 : 0;

// A /proc/self/status field in bytes (given there in kB).
uint64_t statusBytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.rfind(prefix, 0) == 0) return std::stoull(line.substr(prefix.size())) * 1024;
  return 0;
}

struct BoundedRun {
  bool exited = false;  // ended normally (no signal, no abort)
  int result = -1;      // what the body returned
  std::string output;   // its standard output
  uint64_t growth = 0;  // peak resident memory above the child's start
};

// Runs body in a child process whose address space may grow by kAddressSpaceHeadroom at most
// (unlimited under AddressSanitizer) and whose run ends after a minute at most.
BoundedRun runBounded(const std::function<int()>& body) {
  char outPath[] = "/tmp/gfx3d-memory-out-XXXXXX";
  const int outFd = mkstemp(outPath);
  int report[2];
  if (outFd < 0 || pipe(report) != 0) return {};
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(outFd, STDOUT_FILENO);
    close(report[0]);
    const uint64_t startResident = statusBytes("VmRSS");
    if (!kAddressSanitizer) {
      const rlimit limit{statusBytes("VmSize") + kAddressSpaceHeadroom, statusBytes("VmSize") + kAddressSpaceHeadroom};
      setrlimit(RLIMIT_AS, &limit);
    }
    alarm(60);
    // Whatever the body throws ends the child here, never in the test framework's copy of itself.
    int result;
    try {
      result = body();
    } catch (...) {
      _exit(4);
    }
    std::fflush(stdout);
    const uint64_t peak = statusBytes("VmHWM");
    const std::string line =
        std::to_string(result) + " " + std::to_string(peak > startResident ? peak - startResident : 0);
    if (write(report[1], line.data(), line.size()) < 0) _exit(3);
    _exit(0);
  }
  close(report[1]);
  BoundedRun run;
  std::string reported;
  char buffer[64];
  ssize_t got;
  while ((got = read(report[0], buffer, sizeof buffer)) > 0) reported.append(buffer, static_cast<size_t>(got));
  close(report[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !reported.empty();
  if (run.exited) std::istringstream(reported) >> run.result >> run.growth;
  std::ifstream in(outPath, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  run.output = text.str();
  close(outFd);
  unlink(outPath);
  return run;
}

// A text model of one face with `corners` corners over `frames` frames of one vertex each: a few
// characters per corner and per frame, but a fan of corners - 2 triangles in every frame.
std::string fanOverFrames(int corners, int frames) {
  std::string text = "DDDA 1.0 0 1 255 255 255 " + std::to_string(corners);
  for (int i = 0; i < corners; ++i) text += " 0 0";
  text += " " + std::to_string(frames);
  for (int i = 0; i < frames; ++i) text += " 1 0 0 0";
  return text + "\n";
}

// Faces without corners over frames without vertices: every face still gives a record per frame.
std::string emptyFacesOverEmptyFrames(int faces, int frames) {
  std::string text = "DDDA 1.0 0 " + std::to_string(faces);
  for (int i = 0; i < faces; ++i) text += " 0 0 0 0";
  text += " " + std::to_string(frames);
  for (int i = 0; i < frames; ++i) text += " 0";
  return text + "\n";
}

// A legal binary model: one long triangle strip over `frames` frames of `records` records. Every
// 5-byte record gives a triangle of three 88-byte vertices in every frame.
std::string binaryStrip(int frames, int records) {
  Bytes b;
  b.u32(kModelMagic).f64(1.02).i32(frames).i32(2).i32(0).u32(kMarkerStrip).u32(0x00FFFFFF);
  for (int f = 0; f < frames; ++f) {
    b.i32(records).f32(0).f32(0).f32(0).f32(1).f32(1).f32(1);
    b.record(0, 0, 0, 0, 0);
    for (int k = 1; k < records; ++k)
      b.record(static_cast<uint8_t>(k), static_cast<uint8_t>(k >> 8), static_cast<uint8_t>(k % 2), 0, 1);
  }
  return b.data;
}

// A legal binary model of one triangle whose texture-coordinate list is far longer than its
// records: the file is 8 bytes per coordinate, and so is the list it is read into.
std::string oneTriangleWithTexCoords(int texCoords) {
  Bytes b;
  b.u32(kModelMagic).f64(1.02).i32(1).i32(2).i32(texCoords).u32(kMarkerTriangles).u32(0x00FFFFFF);
  for (int i = 0; i < texCoords; ++i) b.f32(0.5f).f32(0.5f);
  b.i32(4).f32(0).f32(0).f32(0).f32(1).f32(1).f32(1);
  b.record(0, 0, 0, 0, 0).record(0, 0, 0, 0, 1).record(9, 0, 0, 0, 1).record(0, 9, 0, 0, 1);
  return b.data;
}

struct LoadCase {
  const char* name;
  // Writes the files into dir and returns the one to load.
  std::function<std::string(const TempDirectory&)> write;
  Number expected;          // what cmdLoadObject answers
  const char* mallocError;  // the file named after "# malloc error", or null when none is printed
};

void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.name; }

std::vector<LoadCase> loadCases() {
  return {
      {"TextFanOverManyFrames",
       [](const TempDirectory& dir) {
         dir.write("fan.txt", fanOverFrames(3000, 1500));  // 24 KB, 1.5 GB drawn out
         return std::string("fan.txt");
       },
       0, "fan.txt"},
      {"TextEmptyFacesOverEmptyFrames",
       [](const TempDirectory& dir) {
         dir.write("empty.txt", emptyFacesOverEmptyFrames(3000, 12000));  // 48 KB, 3 GB drawn out
         return std::string("empty.txt");
       },
       0, "empty.txt"},
      {"BinaryLongStrip",
       [](const TempDirectory& dir) {
         dir.write("strip.ddd", binaryStrip(4, 600000));  // 12 MB, 1.3 GB drawn out
         return std::string("strip.ddd");
       },
       0, "strip.ddd"},
      {"WorldNamingOneModelManyTimes",
       [](const TempDirectory& dir) {
         dir.write("part.ddd", binaryStrip(1, 20000));  // 100 KB, 10 MB drawn out
         std::string world = ";DDW\n[objects]\ncount=4096\n";
         for (int i = 1; i <= 4096; ++i) world += std::to_string(i) + "=part.ddd\n";
         dir.write("world.ddw", world);
         return std::string("world.ddw");
       },
       0, "part.ddd"},
      {"WorldOfModelsWithLongTexCoordLists",
       [](const TempDirectory& dir) {
         dir.write("coords.ddd", oneTriangleWithTexCoords(2000000));  // 16 MB, 16 MB of lists each
         std::string world = ";DDW\n[objects]\ncount=48\n";
         for (int i = 1; i <= 48; ++i) world += std::to_string(i) + "=coords.ddd\n";
         dir.write("world.ddw", world);
         return std::string("world.ddw");
       },
       0, "coords.ddd"},
      {"SmallTextModelLoads",
       [](const TempDirectory& dir) {
         dir.write("small.txt", fanOverFrames(100, 20));
         return std::string("small.txt");
       },
       1, nullptr},
      {"SmallWorldLoads",
       [](const TempDirectory& dir) {
         dir.write("part.ddd", binaryStrip(1, 2000));
         dir.write("world.ddw", ";DDW\n[objects]\ncount=3\n1=part.ddd\n2=part.ddd\n3=part.ddd\n");
         return std::string("world.ddw");
       },
       1, nullptr},
  };
}

class BoundedModelLoad : public testing::TestWithParam<LoadCase> {};

TEST_P(BoundedModelLoad, AnswersWithinBoundedMemory) {
  TempDirectory dir;
  const std::string name = dir.file(GetParam().write(dir));
  const BoundedRun run = runBounded([&] {
    InstalledState state;
    const Number loaded = cmdLoadObject(name.c_str(), 5);
    // A refused load leaves no model in the slot.
    if (loaded == 0 && (state->slot(5)->inUse || cmdCountObjectVertices(5) != 0)) return 2;
    return static_cast<int>(loaded);
  });
  ASSERT_TRUE(run.exited) << "the load ended the process; output:\n" << run.output.substr(0, 2000);
  EXPECT_EQ(run.result, GetParam().expected) << run.output.substr(0, 2000);
  if (GetParam().mallocError != nullptr) {
    EXPECT_NE(run.output.find("# malloc error\n" + dir.file(GetParam().mallocError) + "\n"), std::string::npos)
        << run.output.substr(0, 2000);
    EXPECT_LT(run.growth, kModelMemoryLimit + kRefusalGrowthLimit + kQuarantine);
  } else {
    EXPECT_EQ(run.output.find("# malloc error"), std::string::npos) << run.output.substr(0, 2000);
  }
  // A refused model is refused before its vertices are made; only a world fills part of its
  // budget before the model that does not fit.
  if (GetParam().mallocError != nullptr && std::string(GetParam().name).rfind("World", 0) != 0) {
    EXPECT_LT(run.growth, kRefusalGrowthLimit);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, BoundedModelLoad, testing::ValuesIn(loadCases()),
                         [](const testing::TestParamInfo<LoadCase>& info) { return info.param.name; });

TEST(BoundedModelLoad, BuildingBeyondTheAvailableMemoryAbandonsTheObject) {
  if (kAddressSanitizer) GTEST_SKIP() << "without an address-space limit the object would grow for good";
  const BoundedRun run = runBounded([] {
    InstalledState state;
    cmdStartObject(3);
    // 12 million vertices of 88 bytes are more than the limit lets the process have.
    for (int i = 0; i < 12000000 && state->buildingSlot == 3; ++i) cmdAddVertex(i, i % 7, 0, 0, 0, 0xFFFFFF);
    const bool abandoned = state->buildingSlot == -1 && state->slot(3)->meshes.empty();
    cmdEndObject();
    return abandoned ? 1 : 0;
  });
  ASSERT_TRUE(run.exited) << run.output.substr(0, 2000);
  EXPECT_EQ(run.result, 1);
  EXPECT_NE(run.output.find("# malloc error\n"), std::string::npos);
}

}  // namespace
