// The upper-memory allocator: block counts, first fit, reserved runs, misuse messages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "device/UpperMemory.h"
#include "support/CaseName.h"

namespace {

class UpperMemoryTest : public ::testing::Test {
 protected:
  // Each test starts from an empty block table, and TearDown empties it again so no block stays
  // taken for the tests after it.
  void SetUp() override {
    initUpperMemory();
    resetUpperBlockTable();
  }
  void TearDown() override { resetUpperBlockTable(); }

  // Turns a pointer into its 1 KB block index from the base. For example, base + 3072 gives block
  // 3.
  static uint32_t blockOf(const void* p) { return (toPhysical(p) - kUpperPhysicalBase) / 1024; }
};

struct SizeCase {
  uint32_t bytes;
  int32_t blocks;
};

class UpperMallocSizes : public UpperMemoryTest, public ::testing::WithParamInterface<SizeCase> {};

// The size is rounded up to whole blocks, so 1025 bytes take 2. The region starts empty, so the
// next allocation's block index equals that count.
TEST_P(UpperMallocSizes, TakesWholeBlocks) {
  void* p = UpperMalloc(GetParam().bytes);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GetUpperSize(p), GetParam().blocks * 1024);
  void* next = UpperMalloc(1);
  EXPECT_EQ(blockOf(next), static_cast<uint32_t>(GetParam().blocks)) << "the next allocation follows directly";
}

INSTANTIATE_TEST_SUITE_P(Sizes, UpperMallocSizes,
                         ::testing::Values(SizeCase{1, 1}, SizeCase{1024, 1}, SizeCase{1025, 2}, SizeCase{4096, 4},
                                           SizeCase{4097, 5}),
                         [](const testing::TestParamInfo<SizeCase>& info) {
                           return testsupport::caseNameOf("Bytes", info.param.bytes);
                         });

TEST_F(UpperMemoryTest, FirstAllocationIsAtTheStartOfTheRegion) {
  void* p = UpperMalloc(1024);
  EXPECT_EQ(toPhysical(p), 0x02000000u);
  EXPECT_EQ(p, upperBase);
  EXPECT_EQ(fromPhysical(0x02000000u), p);
}

// A takes blocks 0 and 1, and B takes block 2. Once A is freed, the three-block C cannot fit in
// the two-block hole and goes to block 3, while the two-block D fills the hole exactly.
TEST_F(UpperMemoryTest, FirstFitSkipsTooSmallHoles) {
  void* a = UpperMalloc(2 * 1024);
  void* b = UpperMalloc(1024);
  UpperFree(a);
  void* c = UpperMalloc(3 * 1024);
  EXPECT_EQ(blockOf(c), blockOf(b) + 1) << "three blocks do not fit in A's two";
  void* d = UpperMalloc(2 * 1024);
  EXPECT_EQ(d, a) << "two blocks reuse A's place";
}

// 16 MB is 16384 blocks, which fill blocks 0 to 16383, right up to the first reserved run at
// 16384. One byte more needs 16385 blocks in a row, and the largest later free run, from 22560 to
// 32768, holds only 10208.
TEST_F(UpperMemoryTest, LargestRequestIsSixteenMegabytes) {
  void* whole = UpperMalloc(16u << 20);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(toPhysical(whole), 0x02000000u);
  UpperFree(whole);
  testing::internal::CaptureStdout();
  EXPECT_EQ(UpperMalloc((16u << 20) + 1), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "UpperMalloc out of mem!");
}

TEST_F(UpperMemoryTest, ReservedRunsAreNeverHandedOut) {
  // Fill the region with 1 KB allocations; none may land inside the frame buffers or kept runs.
  std::vector<uint32_t> blocks;
  testing::internal::CaptureStdout();
  while (void* p = UpperMalloc(1024)) blocks.push_back(blockOf(p));
  testing::internal::GetCapturedStdout();
  // Free blocks are the region's 32768 less the four reserved runs of 512, 150, 150 and 32 blocks,
  // which leaves 31924.
  const uint32_t expectedFree = 16384 + (17412 - 16896) + (19972 - 17562) + (22528 - 20122) + (32768 - 22560);
  EXPECT_EQ(blocks.size(), expectedFree);
  for (uint32_t b : blocks) {
    SCOPED_TRACE(b);
    EXPECT_FALSE(b >= 16384 && b < 16896);
    EXPECT_FALSE(b >= 17412 && b < 17562) << "FrontBuffer";
    EXPECT_FALSE(b >= 19972 && b < 20122) << "BackBuffer";
    EXPECT_FALSE(b >= 22528 && b < 22560);
  }
}

TEST_F(UpperMemoryTest, ZeroBytesAsksForEverythingAndFails) {
  testing::internal::CaptureStdout();
  // A request for zero bytes returns null and prints the same message as a request that is too
  // large.
  EXPECT_EQ(UpperMalloc(0), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "UpperMalloc out of mem!");
}

TEST_F(UpperMemoryTest, FreeInsideTheFirstBlockReportsAndFrees) {
  auto* p = static_cast<uint8_t*>(UpperMalloc(2048));
  testing::internal::CaptureStderr();
  // p + 512 lies inside the first block, so it prints "delete error" to stderr and still frees the
  // allocation, and the next 1 KB request gets p back.
  UpperFree(p + 512);
  const std::string message = testing::internal::GetCapturedStderr();
  EXPECT_NE(message.find("delete error: "), std::string::npos) << message;
  EXPECT_EQ(UpperMalloc(1024), p) << "the allocation was freed";
}

TEST_F(UpperMemoryTest, FreeInsideALaterBlockFreesNothing) {
  auto* p = static_cast<uint8_t*>(UpperMalloc(2048));
  testing::internal::CaptureStderr();
  // p + 1024 starts the allocation's second block, so the call frees nothing. Only the first block
  // reports a size.
  UpperFree(p + 1024);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(GetUpperSize(p), 2048);
  EXPECT_EQ(GetUpperSize(p + 1024), 0);
}

TEST_F(UpperMemoryTest, HeapPointersAreReportedAndIgnored) {
  int onHeap = 0;
  testing::internal::CaptureStderr();
  // A pointer outside the region gives -1 and a message, and freeing it only prints a message.
  EXPECT_EQ(GetUpperSize(&onHeap), -1);
  UpperFree(&onHeap);
  const std::string message = testing::internal::GetCapturedStderr();
  EXPECT_NE(message.find("GetUpperSize of not UpperMalloced mem: "), std::string::npos) << message;
  EXPECT_NE(message.find("UpperFree of not UpperMalloced mem: "), std::string::npos) << message;
}

TEST_F(UpperMemoryTest, CallocClearsAndFrameBuffersResolve) {
  auto* p = static_cast<uint8_t*>(UpperMalloc(100));
  p[50] = 7;
  UpperFree(p);
  // The freed block is handed out again with its byte cleared. 0x01FFFFFF lies just below the
  // region's start, and 0x04000000 is the start plus 32 MB, just past its end.
  auto* q = static_cast<uint8_t*>(UpperCalloc(100));
  ASSERT_EQ(q, p);
  EXPECT_EQ(q[50], 0);
  EXPECT_EQ(toPhysical(fromPhysical(kBackBufferPhysical)), kBackBufferPhysical);
  EXPECT_EQ(fromPhysical(0x01FFFFFF), nullptr);
  EXPECT_EQ(fromPhysical(0x04000000), nullptr);
}

}  // namespace

namespace {

// The test is skipped when the build lacks ENGINE_ASSERTIONS. Otherwise toPhysical must die on a
// static variable's address, which lies outside the region.
TEST(UpperMemoryDeathTest, PhysicalAddressOfAPointerOutsideTheRegionIsAFault) {
#ifndef ENGINE_ASSERTIONS
  GTEST_SKIP() << "assertions are off in this build";
#endif
  initUpperMemory();
  static int onHeap = 0;
  EXPECT_DEATH(toPhysical(&onHeap), "assertion failed: .*toPhysical is given a pointer into upper memory");
}

}  // namespace
