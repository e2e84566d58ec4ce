// Value codecs: two or four bytes of a PLC answer, in the byte and word order of the PLC
// family on the link, to a 16-bit, 32-bit, BCD or float value; and the same for local
// memory, whose words lie low byte first. Bytes are given in buffer order (b0 first).
//
// Orders by the link's protocol type and sub-type (link_params.h):
//   low byte first   types 0 (FX), 6 (FP), and 15 (Kstar) with sub-type 0:
//                    16-bit b1 b0, 32-bit b3 b2 b1 b0 (most significant first)
//   high word first  type 4 (S7): 16-bit b0 b1, 32-bit and float b0 b1 b2 b3
//   default          16-bit b0 b1, 32-bit and float b2 b3 b0 b1 (low word first, each
//                    word high byte first)
// Floats are b3 b2 b1 b0 only for types 0 and 6 (Kstar keeps the default order for them).
// BCD32 is the low word's four digits, then the high word's, each word by the 16-bit rule
// (the high-word-first rule does not apply); nibbles above 9 are not checked.
#pragma once
#include <cstdint>

uint16_t com1_bytes_to_u16(uint8_t b0, uint8_t b1);
int16_t com1_bytes_to_s16(uint8_t b0, uint8_t b1);
uint32_t com1_bytes_to_u32(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);
int32_t com1_bytes_to_s32(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);
float com1_bytes_to_float(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);
uint16_t com1_bcd16_to_uint(uint8_t b0, uint8_t b1);
uint32_t com1_bcd32_to_uint(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);

uint16_t com2_bytes_to_u16(uint8_t b0, uint8_t b1);
int16_t com2_bytes_to_s16(uint8_t b0, uint8_t b1);
uint32_t com2_bytes_to_u32(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);
int32_t com2_bytes_to_s32(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);
float com2_bytes_to_float(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);
uint16_t com2_bcd16_to_uint(uint8_t b0, uint8_t b1);
uint32_t com2_bcd32_to_uint(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);

// Local memory: a word's low byte, then its high byte; 32-bit values lowest byte first.
uint16_t bytes_to_u16(uint8_t low, uint8_t high);
int16_t bytes_to_s16(uint8_t low, uint8_t high);
uint32_t bytes_to_u32(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);
int32_t bytes_to_s32(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);
float bytes_to_float(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);
// The first byte holds the thousands and hundreds digits, the second the tens and units.
uint16_t bcd16_to_int(uint8_t high, uint8_t low);
