// packfile: builds and lists pack files.
//
//   packfile create [--from-end] OUTPUT FILE...   write a pack of its own to OUTPUT
//   packfile append [--from-end] TARGET FILE...   append a pack to the end of TARGET
//   packfile list PACK                            list the entries of a pack
//   packfile --help                               this usage, on standard output
//
// --help (or -h) anywhere prints the usage and ends with status 0. A mistaken command line (an
// unknown command or option, too few names) prints the usage on standard error and ends with
// status 2. Arguments starting with '-' are options; a file whose name starts with '-' is named
// as ./-name.
//
// Entries are named after the files' base names. --from-end counts every offset from the end of
// the file, so the pack stays valid if the file in front of it changes size later. Inputs must be
// readable regular files; anything else is refused with a message and exit status 1. Two inputs
// with the same base name (ignoring case) draw a warning: only the first can ever be read.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/AsciiCase.h"
#include "files/PackFile.h"
#include "runtime/ByteReader.h"
#include "tools/packfile/PackWriter.h"

namespace {

constexpr int kMistake = 2;

void printUsage(FILE* to) {
  std::fprintf(to,
               "usage: packfile create [--from-end] OUTPUT FILE...\n"
               "       packfile append [--from-end] TARGET FILE...\n"
               "       packfile list PACK\n"
               "       packfile --help\n"
               "\n"
               "  create      write a pack of the FILEs to OUTPUT, entries named after their base names\n"
               "  append      append such a pack to the end of TARGET (a program, say)\n"
               "  list        list the entries of PACK\n"
               "  --from-end  count every offset from the end of the file, so the pack stays valid when\n"
               "              what is in front of it changes size\n"
               "  -h, --help  print this and end\n");
}

// A mistaken command line: the reason (if any) and the usage on standard error, status 2.
int mistake(const char* reason = nullptr, const char* what = nullptr) {
  if (reason != nullptr) std::fprintf(stderr, "packfile: %s%s\n", reason, what != nullptr ? what : "");
  printUsage(stderr);
  return kMistake;
}

bool isOption(const char* argument) { return argument[0] == '-' && argument[1] != '\0'; }

// Reads the whole of a regular file; false with the reason in error for anything else (a
// folder, a missing or unreadable file, a read error).
bool readWholeFile(const std::string& path, std::string& bytes, std::string& error) {
  std::error_code failure;
  const std::filesystem::file_status status = std::filesystem::status(path, failure);
  if (failure) {
    error = failure.message();
    return false;
  }
  if (!std::filesystem::is_regular_file(status)) {
    error = std::filesystem::is_directory(status) ? "it is a folder" : "it is not a regular file";
    return false;
  }
  FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  bytes.clear();
  char block[65536];
  size_t count = 0;
  while ((count = std::fread(block, 1, sizeof block, in)) > 0) bytes.append(block, count);
  const bool complete = std::ferror(in) == 0;
  if (!complete) error = "read error";
  std::fclose(in);
  return complete;
}

int list(const char* path) {
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    std::fprintf(stderr, "packfile: cannot open %s\n", path);
    return 1;
  }
  std::vector<PackEntry> entries;
  bool fromEnd = false;
  const PackLookup result = listPackEntries(file, entries, fromEnd);
  if (result != PackLookup::kFound) {
    std::fclose(file);
    std::fprintf(stderr, "packfile: %s has no pack trailer\n", path);
    return 1;
  }
  std::printf("%-32s %12s %10s %10s\n", "name", "offset", "packed", "unpacked");
  for (const PackEntry& entry : entries) {
    uint8_t size[4] = {};
    const bool readable = std::fseek(file, entry.dataOffset, fromEnd ? SEEK_END : SEEK_SET) == 0 &&
                          std::fread(size, sizeof size, 1, file) == 1;
    const uint32_t unpacked = ByteReader(size, sizeof size).u32();
    std::printf("%-32s %12d %10d ", entry.name.c_str(), entry.dataOffset, entry.packedSize);
    if (readable) {
      std::printf("%10u\n", unpacked);
    } else {
      std::printf("%10s\n", "?");
    }
  }
  std::printf("%zu entries, offsets counted from the %s of the file\n", entries.size(), fromEnd ? "end" : "start");
  std::fclose(file);
  return 0;
}

int build(bool append, int argc, char** argv) {
  int next = 2;
  bool fromEnd = false;
  if (next < argc && std::strcmp(argv[next], "--from-end") == 0) {
    fromEnd = true;
    ++next;
  }
  for (int i = next; i < argc; ++i)
    if (isOption(argv[i])) return mistake("unknown option ", argv[i]);
  if (argc - next < 2) return mistake("too few names");
  const std::string target = argv[next++];
  std::vector<PackSource> sources;
  for (; next < argc; ++next) {
    PackSource source;
    source.name = std::filesystem::path(argv[next]).filename().string();
    std::string reason;
    if (!readWholeFile(argv[next], source.bytes, reason)) {
      std::fprintf(stderr, "packfile: cannot read %s: %s\n", argv[next], reason.c_str());
      return 1;
    }
    // Lookups take the first entry whose name matches ignoring case; a later one is dead weight.
    for (const PackSource& earlier : sources) {
      if (equalIgnoringAsciiCase(earlier.name.data(), earlier.name.size(), source.name.c_str())) {
        std::fprintf(stderr, "packfile: warning: %s repeats the entry name %s; only the first can be read\n",
                     argv[next], earlier.name.c_str());
        break;
      }
    }
    sources.push_back(std::move(source));
  }
  uint64_t baseSize = 0;
  if (append) {
    std::error_code failure;
    baseSize = std::filesystem::file_size(target, failure);
    if (failure) {
      std::fprintf(stderr, "packfile: cannot append to %s: %s\n", target.c_str(), failure.message().c_str());
      return 1;
    }
  }
  std::string error;
  const std::string pack = buildPack(sources, baseSize, fromEnd, error);
  if (pack.empty()) {
    std::fprintf(stderr, "packfile: %s\n", error.c_str());
    return 1;
  }
  std::ofstream out(target, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  out.write(pack.data(), static_cast<std::streamsize>(pack.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "packfile: writing %s failed\n", target.c_str());
    return 1;
  }
  std::printf("%s: %zu entries, %zu bytes of pack\n", target.c_str(), sources.size(), pack.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      printUsage(stdout);
      return 0;
    }
  if (argc < 2) return mistake();
  if (std::strcmp(argv[1], "create") == 0) return build(false, argc, argv);
  if (std::strcmp(argv[1], "append") == 0) return build(true, argc, argv);
  if (std::strcmp(argv[1], "list") == 0) {
    if (argc == 3 && isOption(argv[2])) return mistake("unknown option ", argv[2]);
    return argc == 3 ? list(argv[2]) : mistake("list takes one PACK");
  }
  return mistake(isOption(argv[1]) ? "unknown option " : "unknown command ", argv[1]);
}
