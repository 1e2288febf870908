// The per-frame input work of the game: one key scan (256 device reads and decodes) and the
// replay source's reads, against the cost of decoding one word.
#include <benchmark/benchmark.h>

#include "device/InputDevice.h"
#include "device/KeyScan.h"
#include "device/ReplayGpioSource.h"

namespace {

class HeldButtons final : public GpioSource {
 public:
  bool open() override { return true; }
  bool read(uint32_t& word) override {
    word = kGpioB | kGpioRight;
    return true;
  }
};

void BM_DecodeButtons(benchmark::State& state) {
  uint32_t word = kGpioB | kGpioUpLeft;
  for (auto _ : state) {
    benchmark::DoNotOptimize(decodeButtons(word));
    word ^= kGpioA;
  }
}
BENCHMARK(BM_DecodeButtons);

void BM_KeyScan(benchmark::State& state) {
  HeldButtons source;
  InputDevice device(source);
  device.openGpio();
  KeyScan scan;
  for (auto _ : state) {
    scan.scan(device);
    benchmark::DoNotOptimize(scan.keyEvent.element(45));
  }
}
BENCHMARK(BM_KeyScan);

void BM_KeyScanFromReplay(benchmark::State& state) {
  ReplayGpioSource source(parseReplayScript("hold 3 B RIGHT\nhold 2\n").steps);
  InputDevice device(source);
  device.openGpio();
  KeyScan scan;
  for (auto _ : state) {
    scan.scan(device);
    device.pollForFrame();
  }
}
BENCHMARK(BM_KeyScanFromReplay);

}  // namespace
