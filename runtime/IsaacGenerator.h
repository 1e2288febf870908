// IsaacGenerator: the runtime's one random number generator (ISAAC with 32-bit words).
//
// Owns the generator state only. The commands that draw from it live in NumberCommands; when and
// with what it is seeded is start-up's business. The generation step and the mixing are the
// published ISAAC algorithm word for word; seeding from a single 32-bit value is this runtime's
// own procedure (seed), while initialiseFromResults is the published initialisation.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class IsaacGenerator {
 public:
  static constexpr int kSize = 256;

  // The runtime's seeding from one 32-bit value: the value is added to the first mixing word
  // before each of the 32 groups of the state is mixed and stored, then the published
  // initialisation passes run over an all-zero result array, then one generation step.
  void seed(uint32_t value);

  // The published initialisation with the current result array as the seed material (the
  // "use the results" form), followed by one generation step.
  void initialiseFromResults();

  // One complete generation step: 256 new results.
  void generate();

  uint32_t result(int index) const { return results[static_cast<size_t>(index) & (kSize - 1)]; }
  std::array<uint32_t, kSize>& resultWords() { return results; }
  int resultCounter() const { return counter; }

 private:
  struct MixWords {
    uint32_t w[8];
  };
  static void mix(MixWords& m);
  static MixWords goldenRatioWords();
  // The two passes of the published initialisation: mix in the results, then the state itself.
  void mixIntoState(MixWords words);

  std::array<uint32_t, kSize> results{};
  std::array<uint32_t, kSize> state{};
  uint32_t aa = 0;
  uint32_t bb = 0;
  uint32_t cc = 0;
  int counter = 0;
};

// The process-wide generator that cmdRandom draws from.
IsaacGenerator& randomGenerator();

// A seed that differs from run to run: four bytes of the system's random source, or the wall
// clock's microseconds when that source cannot be read.
uint32_t freshRandomSeed();
