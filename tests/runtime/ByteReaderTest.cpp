// The bounded byte reader and writer that every parser and writer goes through.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "runtime/ByteReader.h"
#include "runtime/ByteWriter.h"

namespace {

// Checks the reader's little-endian and big-endian reads, the failure that lasts once a read would
// pass the end, and seek and skip limits; then round-trips the growing writer through the reader
// and checks that a fixed-size writer stops at its limit.
TEST(ByteReader, ReadsLittleAndBigEndianNumbersInOrder) {
  const uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xFF, 0xFF, 0xFF, 0xFF, 0x0A, 0x0B, 0x0C, 0x0D};
  ByteReader reader(bytes, sizeof bytes);
  EXPECT_EQ(reader.u8(), 0x01);
  // Bytes 02 03 read low first give 0x0302, and the next four give 0x07060504.
  EXPECT_EQ(reader.u16(), 0x0302);
  EXPECT_EQ(reader.u32(), 0x07060504u);
  EXPECT_EQ(reader.i32(), -1);
  // The one big-endian read takes 0A 0B high first; the following little-endian read gives 0x0D0C.
  EXPECT_EQ(reader.u16Be(), 0x0A0B);
  EXPECT_EQ(reader.u16(), 0x0D0C);
  EXPECT_TRUE(reader.ok());
  EXPECT_EQ(reader.remaining(), 0u);
}

TEST(ByteReader, ShortReadGivesZeroReadsNothingAndFailsForGood) {
  const uint8_t bytes[] = {0x11, 0x22, 0x33};
  ByteReader reader(bytes, sizeof bytes);
  EXPECT_EQ(reader.u8(), 0x11);
  EXPECT_EQ(reader.u32(), 0u);  // only two bytes left
  EXPECT_FALSE(reader.ok());
  // The failed read leaves the position where it was.
  EXPECT_EQ(reader.position(), 1u);
  // After a failure even a read that would fit gives zero.
  EXPECT_EQ(reader.u8(), 0u);  // the bytes that were there stay out of reach
  EXPECT_EQ(reader.take(0), nullptr);
  uint8_t out[2] = {7, 7};
  EXPECT_FALSE(reader.bytes(out, 2));
  EXPECT_EQ(out[0], 7);
}

TEST(ByteReader, SeekAndSkipStayInsideTheBuffer) {
  const uint8_t bytes[] = {1, 2, 3, 4};
  ByteReader reader(bytes, sizeof bytes);
  EXPECT_TRUE(reader.seek(4));  // the end itself is a position
  EXPECT_EQ(reader.remaining(), 0u);
  EXPECT_TRUE(reader.seek(2));
  EXPECT_EQ(reader.u8(), 3);
  // Position 3 leaves one byte, so skipping two fails and the reader fails for good.
  EXPECT_FALSE(reader.skip(2));
  EXPECT_FALSE(reader.ok());

  ByteReader past(bytes, sizeof bytes);
  EXPECT_FALSE(past.seek(5));
  EXPECT_EQ(past.u8(), 0);
}

TEST(ByteReader, EmptyBufferReadsNothing) {
  ByteReader reader(nullptr, 0);
  // A zero-length request fits even an empty buffer, while any real read fails.
  EXPECT_TRUE(reader.has(0));
  EXPECT_EQ(reader.u32(), 0u);
  EXPECT_FALSE(reader.ok());
}

TEST(ByteWriter, GrowingWriterRoundTripsThroughTheReader) {
  ByteWriter writer;
  writer.u8(0xAB);
  writer.u16(0x1234);
  writer.u24(0x56789A);
  writer.i32(-2);
  writer.f32(1.5f);
  writer.f64(-0.1);
  writer.put("xy", 2);
  writer.zeros(3);
  ASSERT_TRUE(writer.ok());
  const std::vector<uint8_t>& bytes = writer.bytes();
  // One byte each for u8, two for u16 and three for u24, then 4, 4, 8, the two put bytes and three
  // zeros.
  ASSERT_EQ(bytes.size(), 1u + 2 + 3 + 4 + 4 + 8 + 2 + 3);
  EXPECT_EQ(bytes[1], 0x34);  // little-endian: low byte first
  EXPECT_EQ(bytes[2], 0x12);

  ByteReader reader(bytes.data(), bytes.size());
  EXPECT_EQ(reader.u8(), 0xAB);
  EXPECT_EQ(reader.u16(), 0x1234);
  EXPECT_EQ(reader.u24(), 0x56789Au);
  EXPECT_EQ(reader.i32(), -2);
  EXPECT_EQ(reader.f32(), 1.5f);
  EXPECT_EQ(reader.f64(), -0.1);
  // The two put bytes read back as a little-endian u16.
  EXPECT_EQ(reader.u16(), 'x' | 'y' << 8);
  EXPECT_EQ(reader.u24(), 0u);
  EXPECT_TRUE(reader.ok());
}

TEST(ByteWriter, FixedBufferIsNeverWrittenPast) {
  uint8_t buffer[6] = {9, 9, 9, 9, 9, 9};
  // Only 5 of the 6 bytes are given, so buffer[5] shows nothing was written past the limit.
  ByteWriter writer(buffer, 5);
  EXPECT_TRUE(writer.u32(0x01020304));
  EXPECT_FALSE(writer.u16(0xFFFF));  // one byte of room left: nothing is written
  EXPECT_FALSE(writer.ok());
  EXPECT_FALSE(writer.u8(0xEE));  // failed for good
  EXPECT_EQ(writer.position(), 4u);
  EXPECT_EQ(buffer[0], 0x04);
  EXPECT_EQ(buffer[3], 0x01);
  EXPECT_EQ(buffer[4], 9);
  EXPECT_EQ(buffer[5], 9);
}

}  // namespace
