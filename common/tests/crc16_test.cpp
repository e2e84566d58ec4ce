/*
 * Checks Crc16Modbus against known values, in pieces and against a bit-by-bit reference, then the
 * helpers that store a checksum in either byte order.
 */
#include "common/crc16.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CrcCase { const char* name; std::string input; uint16_t crc; };

TEST(Crc16Modbus, KnownVectors) {
  const CrcCase cases[] = {
      {"check string", "123456789", 0x4B37},
      {"abc", "abc", 0x5749},
      {"empty keeps the initial value", "", 0xFFFF},
      {"one zero byte", std::string(1, '\0'), 0x40BF},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kv::Crc16Modbus(c.input.data(), c.input.size()), c.crc) << c.name;
  }
}

TEST(Crc16Modbus, ContinuesAcrossPieces) {
  const std::string s = "123456789";
  uint16_t crc = kv::Crc16Modbus(s.data(), 4);
  // Passing the running value back in continues the checksum, so 4 + 5 bytes must give the same
  // result as all 9 at once.
  crc = kv::Crc16Modbus(s.data() + 4, s.size() - 4, crc);
  EXPECT_EQ(crc, 0x4B37);
}

// Every length from 0 to 40, at every start of an 8-byte run and continued from a running
// value, gives what the polynomial gives bit by bit.
TEST(Crc16Modbus, AgreesWithTheBitwiseDefinitionAtEveryLengthAndStart) {
  const auto bitwise = [](const uint8_t* p, size_t n, uint16_t crc) {
    for (size_t i = 0; i < n; ++i) {
      crc ^= p[i];
      // 0xA001 is the Modbus polynomial 0x8005 with its bits reversed, which suits shifting right,
      // low bit first.
      for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
    }
    return crc;
  };
  uint8_t bytes[64];
  // The multiplier is odd, so all 64 bytes differ and a skipped or swapped byte shows. The
  // furthest read ends at 7 + 40 = 47, inside the array.
  for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = uint8_t(i * 151 + 7);
  for (size_t start = 0; start < 8; ++start)
    for (size_t n = 0; n <= 40; ++n)
      for (uint16_t from : {uint16_t(0xFFFF), uint16_t(0x1234)})
        EXPECT_EQ(kv::Crc16Modbus(bytes + start, n, from), bitwise(bytes + start, n, from)) << start << " " << n;
}

TEST(Crc16Modbus, ByteOrderHelpers) {
  uint8_t b[2];
  kv::PutCrcHighFirst(b, 0x4B37);
  EXPECT_EQ(b[0], 0x4B); EXPECT_EQ(b[1], 0x37);
  EXPECT_EQ(kv::GetCrcHighFirst(b), 0x4B37);
  kv::PutCrcLowFirst(b, 0x4B37);
  EXPECT_EQ(b[0], 0x37); EXPECT_EQ(b[1], 0x4B);
  EXPECT_EQ(kv::GetCrcLowFirst(b), 0x4B37);
}

}  // namespace
