// Value codecs (see value_codecs.h).
#include "simulator/firmware/value_codecs.h"

#include <cstring>

#include "simulator/firmware/link_params.h"

// Turns two or four raw bytes into numbers by putting them in order, joining them into an unsigned
// integer and then reading that integer as signed, float or BCD. Three predicates pick the order
// from a link's settings, the link_ helpers apply it, and the com1_ and com2_ functions bind those
// helpers to one link's settings. The settings are read at each call and nothing is cached. The
// functions at the end use a fixed order and consult no settings.
static bool low_byte_first(const LinkParams& s) {
  return s.protocol_type == 0 || s.protocol_type == 6 || (s.protocol_type == 15 && s.protocol_subtype == 0);
}
// Type 15 with sub-type 0 is left out on purpose of the logic: such a link reads integers as b3 b2
// b1 b0 but floats as b2 b3 b0 b1, so the two predicates cannot be merged.
static bool float_low_byte_first(const LinkParams& s) { return s.protocol_type == 0 || s.protocol_type == 6; }
static bool high_word_first(const LinkParams& s) { return s.protocol_type == 4; }

// The bytes are widened before the shift, because a byte of 128 or more shifted by 24 would not
// fit a signed int.
static uint32_t be32(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  return uint32_t(a) << 24 | uint32_t(b) << 16 | uint32_t(c) << 8 | d;
}

static float float_of(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Each nibble is one decimal digit: 0x1234 gives 1000 + 200 + 30 + 4 = 1234. Even 0xFFFF gives
// only 16665, so the result cannot overflow.
static uint16_t bcd16(uint16_t word) {
  return uint16_t((word >> 12 & 15) * 1000 + (word >> 8 & 15) * 100 + (word >> 4 & 15) * 10 + (word & 15));
}

static uint16_t link_u16(const LinkParams& s, uint8_t b0, uint8_t b1) {
  return low_byte_first(s) ? uint16_t(b1 << 8 | b0) : uint16_t(b0 << 8 | b1);
}

// Bytes 11 22 33 44 (hex) give 0x44332211 low byte first, 0x11223344 high word first and
// 0x33441122 otherwise.
static uint32_t link_u32(const LinkParams& s, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  if (low_byte_first(s)) return be32(b3, b2, b1, b0);
  if (high_word_first(s)) return be32(b0, b1, b2, b3);
  return be32(b2, b3, b0, b1);
}

static float link_float(const LinkParams& s, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  if (float_low_byte_first(s)) return float_of(be32(b3, b2, b1, b0));
  if (high_word_first(s)) return float_of(be32(b0, b1, b2, b3));
  return float_of(be32(b2, b3, b0, b1));
}

// In the default order, bytes 56 78 12 34 (hex) give 1234 * 10000 + 5678 = 12345678.
static uint32_t link_bcd32(const LinkParams& s, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  return uint32_t(bcd16(link_u16(s, b2, b3))) * 10000u + bcd16(link_u16(s, b0, b1));
}

uint16_t com1_bytes_to_u16(uint8_t b0, uint8_t b1) { return link_u16(com1_settings, b0, b1); }
int16_t com1_bytes_to_s16(uint8_t b0, uint8_t b1) { return int16_t(link_u16(com1_settings, b0, b1)); }
uint32_t com1_bytes_to_u32(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  return link_u32(com1_settings, b0, b1, b2, b3);
}
int32_t com1_bytes_to_s32(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  return int32_t(link_u32(com1_settings, b0, b1, b2, b3));
}
float com1_bytes_to_float(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  return link_float(com1_settings, b0, b1, b2, b3);
}
uint16_t com1_bcd16_to_uint(uint8_t b0, uint8_t b1) { return bcd16(link_u16(com1_settings, b0, b1)); }
uint32_t com1_bcd32_to_uint(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  return link_bcd32(com1_settings, b0, b1, b2, b3);
}

uint16_t com2_bytes_to_u16(uint8_t b0, uint8_t b1) { return link_u16(com2_settings, b0, b1); }
int16_t com2_bytes_to_s16(uint8_t b0, uint8_t b1) { return int16_t(link_u16(com2_settings, b0, b1)); }
uint32_t com2_bytes_to_u32(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  return link_u32(com2_settings, b0, b1, b2, b3);
}
int32_t com2_bytes_to_s32(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  return int32_t(link_u32(com2_settings, b0, b1, b2, b3));
}
float com2_bytes_to_float(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  return link_float(com2_settings, b0, b1, b2, b3);
}
uint16_t com2_bcd16_to_uint(uint8_t b0, uint8_t b1) { return bcd16(link_u16(com2_settings, b0, b1)); }
uint32_t com2_bcd32_to_uint(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  return link_bcd32(com2_settings, b0, b1, b2, b3);
}

uint16_t bytes_to_u16(uint8_t low, uint8_t high) { return uint16_t(high << 8 | low); }
int16_t bytes_to_s16(uint8_t low, uint8_t high) { return int16_t(bytes_to_u16(low, high)); }
// be32 takes the most significant byte first, so the arguments are passed in reverse.
uint32_t bytes_to_u32(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) { return be32(b3, b2, b1, b0); }
int32_t bytes_to_s32(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) { return int32_t(be32(b3, b2, b1, b0)); }
float bytes_to_float(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) { return float_of(be32(b3, b2, b1, b0)); }
uint16_t bcd16_to_int(uint8_t high, uint8_t low) { return bcd16(uint16_t(high << 8 | low)); }
