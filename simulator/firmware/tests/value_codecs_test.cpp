// Value codecs: every order of the PLC families, both twins and the local functions.
#include "simulator/firmware/value_codecs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "simulator/firmware/link_params.h"

namespace {

// Checks the link decoders by running one table of byte patterns through them. The first test
// passes each row to decode for COM1 and then for COM2, having put the row's protocol into the
// settings of the link under test and another protocol type into the other link. The settings are
// globals that the decoders read, so they must be written before the call, and the test resets
// them when it ends. The second test covers the local functions, for which no settings are
// prepared.
enum codec { u16, s16, u32, s32, flt, bcd16, bcd32 };

// The 16-bit kinds use only b[0] and b[1]; the table leaves the other two out and they become
// zero. A double holds every 32-bit integer exactly, so one expected field serves all kinds and
// can be compared for equality.
struct row {
  const char* name;
  uint8_t type, subtype;
  codec kind;
  uint8_t b[4];
  double expected;
};

// The same bytes appear under several types to pin the order. 80 00 00 00 is 0x80000000 on type 4,
// but with the low word first it is 0x00008000, or 32768. For BCD, 00 AF gives 10 * 10 + 15 = 115.
const row rows[] = {
    {"FX u16 low byte first", 0, 0, u16, {0x34, 0x12}, 0x1234},
    {"type 2 u16 high byte first", 2, 0, u16, {0x34, 0x12}, 0x3412},
    {"FX u32 b3 b2 b1 b0", 0, 0, u32, {0x78, 0x56, 0x34, 0x12}, 0x12345678},
    {"S7 u32 b0 b1 b2 b3", 4, 0, u32, {0x12, 0x34, 0x56, 0x78}, 0x12345678},
    {"type 2 u32 low word first", 2, 0, u32, {0x56, 0x78, 0x12, 0x34}, 0x12345678},
    {"s16 00 80 is 128", 2, 0, s16, {0x00, 0x80}, 128},
    {"s16 80 00 is -32768", 2, 0, s16, {0x80, 0x00}, -32768},
    {"s16 01 C8 is 456", 19, 0, s16, {0x01, 0xC8}, 456},
    {"s16 FF FE is -2", 19, 0, s16, {0xFF, 0xFE}, -2},
    {"s32 FF FF FF FF on FX", 0, 0, s32, {0xFF, 0xFF, 0xFF, 0xFF}, -1},
    {"s32 FF FF FF FF on S7", 4, 0, s32, {0xFF, 0xFF, 0xFF, 0xFF}, -1},
    {"s32 FF FF FF FF default", 19, 0, s32, {0xFF, 0xFF, 0xFF, 0xFF}, -1},
    {"s32 80 00 00 00 default is 32768", 19, 0, s32, {0x80, 0x00, 0x00, 0x00}, 32768},
    {"s32 80 00 00 00 on S7", 4, 0, s32, {0x80, 0x00, 0x00, 0x00}, -2147483648.0},
    {"BCD16 98 76 high byte first", 19, 0, bcd16, {0x98, 0x76}, 9876},
    {"BCD16 76 98 on FX", 0, 0, bcd16, {0x76, 0x98}, 9876},
    {"BCD16 nibbles above 9 unchecked", 19, 0, bcd16, {0x00, 0xAF}, 115},
    {"BCD32 high byte first", 19, 0, bcd32, {0x56, 0x78, 0x12, 0x34}, 12345678},
    {"BCD32 on S7 ignores the word rule", 4, 0, bcd32, {0x56, 0x78, 0x12, 0x34}, 12345678},
    {"BCD32 on FX", 0, 0, bcd32, {0x78, 0x56, 0x34, 0x12}, 12345678},
    {"float 1.0 on FX", 0, 0, flt, {0x00, 0x00, 0x80, 0x3F}, 1.0},
    {"float 1.0 on FP", 6, 0, flt, {0x00, 0x00, 0x80, 0x3F}, 1.0},
    {"float 1.0 on S7", 4, 1, flt, {0x3F, 0x80, 0x00, 0x00}, 1.0},
    {"float 1.0 default", 19, 0, flt, {0x00, 0x00, 0x3F, 0x80}, 1.0},
    {"Kstar 0 integers low byte first", 15, 0, u16, {0x34, 0x12}, 0x1234},
    {"Kstar 0 u32 low byte first", 15, 0, u32, {0x78, 0x56, 0x34, 0x12}, 0x12345678},
    {"Kstar 0 floats in the default order", 15, 0, flt, {0x00, 0x00, 0x3F, 0x80}, 1.0},
    {"Kstar 1 integers high byte first", 15, 1, u16, {0x12, 0x34}, 0x1234},
};

double decode(int link, codec kind, const uint8_t* b) {
  const bool one = link == 1;
  switch (kind) {
    case u16: return one ? com1_bytes_to_u16(b[0], b[1]) : com2_bytes_to_u16(b[0], b[1]);
    case s16: return one ? com1_bytes_to_s16(b[0], b[1]) : com2_bytes_to_s16(b[0], b[1]);
    case u32: return one ? com1_bytes_to_u32(b[0], b[1], b[2], b[3]) : com2_bytes_to_u32(b[0], b[1], b[2], b[3]);
    case s32: return one ? com1_bytes_to_s32(b[0], b[1], b[2], b[3]) : com2_bytes_to_s32(b[0], b[1], b[2], b[3]);
    case flt: return one ? com1_bytes_to_float(b[0], b[1], b[2], b[3]) : com2_bytes_to_float(b[0], b[1], b[2], b[3]);
    case bcd16: return one ? com1_bcd16_to_uint(b[0], b[1]) : com2_bcd16_to_uint(b[0], b[1]);
    case bcd32: return one ? com1_bcd32_to_uint(b[0], b[1], b[2], b[3]) : com2_bcd32_to_uint(b[0], b[1], b[2], b[3]);
  }
  // Reached only by a kind outside the enum. NaN equals nothing, so such a row would fail its
  // expectation.
  return NAN;
}

TEST(ValueCodecs, EveryOrderOnBothLinks) {
  for (const row& r : rows) {
    // Each twin reads its own link's settings: the other link is set to a different order.
    com1_settings.protocol_type = r.type;
    com1_settings.protocol_subtype = r.subtype;
    // The type always differs from the row's. For 78 56 34 12 as u32 on type 0, a COM1 decoder
    // that used COM2's type 4 would give 0x78563412 and fail.
    com2_settings.protocol_type = r.type == 0 ? 4 : 0;
    com2_settings.protocol_subtype = 0;
    EXPECT_EQ(decode(1, r.kind, r.b), r.expected) << "COM1 " << r.name;
    com2_settings.protocol_type = r.type;
    com2_settings.protocol_subtype = r.subtype;
    com1_settings.protocol_type = r.type == 0 ? 4 : 0;
    EXPECT_EQ(decode(2, r.kind, r.b), r.expected) << "COM2 " << r.name;
  }
  // The expectations do not stop the test on a failure, so this reset is reached and later tests
  // start from default settings.
  com1_settings = LinkParams{};
  com2_settings = LinkParams{};
}

TEST(ValueCodecs, LocalWordsLowByteFirst) {
  EXPECT_EQ(bytes_to_u16(0x34, 0x12), 0x1234);
  EXPECT_EQ(bytes_to_s16(0xFE, 0xFF), -2);
  EXPECT_EQ(bytes_to_u32(0x78, 0x56, 0x34, 0x12), 0x12345678u);
  EXPECT_EQ(bytes_to_s32(0x00, 0x00, 0x00, 0x80), INT32_MIN);
  EXPECT_EQ(bytes_to_float(0x00, 0x00, 0x80, 0x3F), 1.0f);
  EXPECT_EQ(bytes_to_float(0x00, 0x00, 0xC0, 0xBF), -1.5f);
  EXPECT_EQ(bcd16_to_int(0x98, 0x76), 9876);
  EXPECT_EQ(bcd16_to_int(0x00, 0xAF), 115);
  // 15 * 1000 + 15 * 100 + 15 * 10 + 15 = 16665. The BCD function takes its high byte first,
  // unlike the other local functions.
  EXPECT_EQ(bcd16_to_int(0xFF, 0xFF), 16665) << "every nibble counts 0..15";
}

}  // namespace
