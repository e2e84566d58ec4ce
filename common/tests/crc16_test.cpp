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
  crc = kv::Crc16Modbus(s.data() + 4, s.size() - 4, crc);
  EXPECT_EQ(crc, 0x4B37);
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
