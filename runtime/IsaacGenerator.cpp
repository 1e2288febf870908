// The ISAAC generation step, its initialisation and the runtime's seeding.
#include "runtime/IsaacGenerator.h"

#include <cstdio>
#include <ctime>

namespace {

constexpr uint32_t kGoldenRatio = 0x9e3779b9u;

}  // namespace

// Each of the eight steps xors one word with a shifted neighbour and adds into two others; every
// sum wraps modulo 2^32.
void IsaacGenerator::mix(MixWords& m) {
  uint32_t& a = m.w[0];
  uint32_t& b = m.w[1];
  uint32_t& c = m.w[2];
  uint32_t& d = m.w[3];
  uint32_t& e = m.w[4];
  uint32_t& f = m.w[5];
  uint32_t& g = m.w[6];
  uint32_t& h = m.w[7];
  a ^= b << 11, d += a, b += c;
  b ^= c >> 2, e += b, c += d;
  c ^= d << 8, f += c, d += e;
  d ^= e >> 16, g += d, e += f;
  e ^= f << 10, h += e, f += g;
  f ^= g >> 4, a += f, g += h;
  g ^= h << 8, b += g, h += a;
  h ^= a >> 9, c += h, a += b;
}

IsaacGenerator::MixWords IsaacGenerator::goldenRatioWords() {
  MixWords m;
  for (uint32_t& word : m.w) word = kGoldenRatio;
  return m;
}

void IsaacGenerator::generate() {
  // cc grows by one per step, so bb gets a different increment each call even if the state
  // repeats.
  cc += 1;
  bb += cc;
  uint32_t a = aa;
  uint32_t b = bb;
  for (int i = 0; i < kSize; ++i) {
    const uint32_t x = state[i];
    // The shift cycles with i & 3: left 13, right 6, left 2, right 16, then again.
    switch (i & 3) {
      case 0:
        a ^= a << 13;
        break;
      case 1:
        a ^= a >> 6;
        break;
      case 2:
        a ^= a << 2;
        break;
      case 3:
        a ^= a >> 16;
        break;
    }
    // The partner word lies half the table away, wrapping: i = 200 reads state[72].
    a += state[(i + kSize / 2) & (kSize - 1)];
    // Bits 2 to 9 of the old word choose the indirect word.
    const uint32_t y = state[(x >> 2) & (kSize - 1)] + a + b;
    state[i] = y;
    // Bits 10 to 17 of the new word choose the word behind this result.
    b = state[(y >> 10) & (kSize - 1)] + x;
    results[i] = b;
  }
  aa = a;
  bb = b;
}

void IsaacGenerator::mixIntoState(MixWords words) {
  // State is rewritten group by group in the first pass, so the second pass mixes in those new
  // values.
  for (const std::array<uint32_t, kSize>* source : {&results, &state}) {
    for (int group = 0; group < kSize; group += 8) {
      for (int n = 0; n < 8; ++n) words.w[n] += (*source)[group + n];
      mix(words);
      for (int n = 0; n < 8; ++n) state[group + n] = words.w[n];
    }
  }
}

void IsaacGenerator::initialiseFromResults() {
  // Clears the accumulators so the outcome depends on the results array alone.
  aa = bb = cc = 0;
  MixWords words = goldenRatioWords();
  for (int n = 0; n < 4; ++n) mix(words);
  mixIntoState(words);
  generate();
  counter = kSize;
}

void IsaacGenerator::seed(uint32_t value) {
  aa = bb = cc = 0;
  MixWords words = goldenRatioWords();
  for (int group = 0; group < kSize; group += 8) {
    words.w[0] += value;
    mix(words);
    for (int n = 0; n < 8; ++n) state[group + n] = words.w[n];
  }
  for (int n = 0; n < 4; ++n) mix(words);
  // Zeroed results make the first mixing pass add nothing from earlier draws, so the outcome
  // depends on value alone.
  results.fill(0);
  mixIntoState(words);
  generate();
  counter = kSize;
}

IsaacGenerator& randomGenerator() {
  static IsaacGenerator generator;
  return generator;
}

uint32_t freshRandomSeed() {
  uint32_t seed = 0;
  if (FILE* source = std::fopen("/dev/urandom", "rb")) {
    const size_t got = std::fread(&seed, sizeof seed, 1, source);
    std::fclose(source);
    // A failed open or short read falls through to the wall clock.
    if (got == 1) return seed;
  }
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // The multiply wraps modulo 2^32 before the xor with the microseconds (0 to 999999).
  return static_cast<uint32_t>(now.tv_sec) * 1000003u ^ static_cast<uint32_t>(now.tv_nsec / 1000);
}
