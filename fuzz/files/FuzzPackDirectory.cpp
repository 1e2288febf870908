// Fuzzes the pack reader: trailer, directory walk, entry data bounds and LZO1X inflation.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/PackFile.h"
#include "fuzz/files/MemoryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryFile pack(data, size);
  if (pack.get() == nullptr) return 0;
  std::vector<PackEntry> entries;
  bool fromEnd = false;
  listPackEntries(pack.get(), entries, fromEnd);
  if (entries.size() > 8) entries.resize(8);
  entries.push_back(PackEntry{"a.bmp", 0, 0});
  for (const PackEntry& listed : entries) {
    if (listed.name.find_first_of(std::string("/\\\0", 3)) != std::string::npos) continue;
    PackEntry entry;
    std::string packed;
    if (lookUpPackEntry(pack.get(), listed.name.c_str(), entry, packed) != PackLookup::kFound) continue;
    if (packed.size() != static_cast<size_t>(entry.packedSize)) std::abort();
    PackDecoder decoder;
    // A 1 MiB bound instead of 256 MiB: the same code, without a huge buffer per input.
    if (decoder.decode(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(), 1u << 20)) {
      // Touch every byte the decoder reports, so a wrong length shows up under ASan.
      unsigned sum = 0;
      for (size_t i = 0; i < decoder.outputLength(); ++i) sum += decoder.output()[i];
      (void)sum;
    }
  }
  return 0;
}
