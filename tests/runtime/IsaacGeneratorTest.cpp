// The generator against the published ISAAC test vector, and the runtime's own seeding.
#include <gtest/gtest.h>

#include "runtime/IsaacGenerator.h"

namespace {

TEST(IsaacGenerator, MatchesThePublishedTestVector) {
  // All-zero seed material through the published initialisation, then one more generation step:
  // the first words of the published vector.
  IsaacGenerator generator;
  generator.resultWords().fill(0);
  generator.initialiseFromResults();
  EXPECT_EQ(generator.resultCounter(), 256);
  generator.generate();
  const uint32_t expected[] = {0xf650e4c8, 0xe448e96d, 0x98db2fb4, 0xf5fad54f,
                               0x433f1afb, 0xedec154a, 0xd8370487, 0x46ca4f9a};
  for (int n = 0; n < 8; ++n) EXPECT_EQ(generator.result(n), expected[n]) << n;
}

TEST(IsaacGenerator, SeedingIsDeterministicAndEverySeedBitCounts) {
  IsaacGenerator a;
  IsaacGenerator b;
  a.seed(0x12345678);
  b.seed(0x12345678);
  for (int step = 0; step < 3; ++step) {
    for (int n = 0; n < IsaacGenerator::kSize; ++n) ASSERT_EQ(a.result(n), b.result(n));
    a.generate();
    b.generate();
  }
  for (int bit = 0; bit < 32; ++bit) {
    IsaacGenerator flipped;
    flipped.seed(0x12345678u ^ (1u << bit));
    IsaacGenerator reference;
    reference.seed(0x12345678u);
    EXPECT_NE(flipped.result(0), reference.result(0)) << bit;
  }
  EXPECT_EQ(a.resultCounter(), 256);
}

TEST(IsaacGenerator, PinnedStreamOfTheRuntimeSeeding) {
  // Guards the seeding procedure: a deal depends only on this stream.
  IsaacGenerator generator;
  generator.seed(1);
  uint32_t firsts[4];
  for (uint32_t& word : firsts) {
    generator.generate();
    word = generator.result(0);
  }
  const uint32_t pinned[4] = {0x353a3f30, 0xba4d0e64, 0xe4414d4e, 0x279cf3cd};
  for (int n = 0; n < 4; ++n) EXPECT_EQ(firsts[n], pinned[n]) << n;
}

}  // namespace
