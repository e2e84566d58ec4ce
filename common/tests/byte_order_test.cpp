/*
 * Checks the big-endian and little-endian readers, writers and append helpers against fixed byte
 * patterns and round trips.
 */
#include "common/byte_order.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ByteOrder, ReadersAndWritersAgree) {
  const uint8_t bytes[4] = {0x12, 0x34, 0x56, 0xF8};
  EXPECT_EQ(kv::ReadBe16(bytes), 0x1234);
  EXPECT_EQ(kv::ReadLe16(bytes), 0x3412);
  EXPECT_EQ(kv::ReadBe24(bytes), 0x123456u);
  EXPECT_EQ(kv::ReadBe32(bytes), 0x123456F8u) << "high bit set must not sign-extend";
  EXPECT_EQ(kv::ReadLe32(bytes), 0xF8563412u);

  uint8_t out[4] = {};
  kv::WriteBe32(out, 0xF8563412u);
  EXPECT_EQ(kv::ReadBe32(out), 0xF8563412u);
  kv::WriteLe32(out, 0xA1B2C3D4u);
  // A round trip alone would pass if reader and writer shared the wrong order, so the low byte is
  // checked in place.
  EXPECT_EQ(out[0], 0xD4);
  EXPECT_EQ(kv::ReadLe32(out), 0xA1B2C3D4u);
  kv::WriteBe24(out, 0xABCDEFu);
  EXPECT_EQ(kv::ReadBe24(out), 0xABCDEFu);
  kv::WriteBe16(out, 0xFFFE);
  EXPECT_EQ(kv::ReadBe16(out), 0xFFFE);
  kv::WriteLe16(out, 0x8001);
  EXPECT_EQ(kv::ReadLe16(out), 0x8001);

  std::vector<uint8_t> buffer;
  kv::AppendBe16(buffer, 0x0102);
  kv::AppendLe16(buffer, 0x0304);
  kv::AppendBe32(buffer, 0x05060708);
  kv::AppendLe32(buffer, 0x090A0B0C);
  // Little-endian values appear reversed: 0x0304 is stored as 4, 3.
  EXPECT_EQ(buffer, (std::vector<uint8_t>{1, 2, 4, 3, 5, 6, 7, 8, 0x0C, 0x0B, 0x0A, 9}));
}

}  // namespace
