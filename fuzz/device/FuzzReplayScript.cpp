// Feeds arbitrary bytes to the replay-script parser and plays what it accepts for a few frames.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "device/ReplayGpioSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ReplayScript script = parseReplayScript(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!script.ok() && !script.steps.empty()) __builtin_trap();
  ReplayGpioSource source(std::move(script.steps));
  uint32_t word = 0;
  for (int frame = 0; frame < 64; ++frame) {
    source.read(word);
    if ((word & ~0x7FFFFu) != 0) __builtin_trap();
    source.beginFrame();
  }
  return 0;
}
