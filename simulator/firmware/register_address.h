// A register address of the compiled project files: link (0 local memory, 1 COM1, 2 COM2,
// 100 no address), station, register-kind letter and register number. In the files it is
// the 6-byte record link, station, letter, 24-bit big-endian register, unless a file gives
// its own order.
#pragma once
#include <cstdint>

#include "common/byte_order.h"

enum { register_address_bytes = 6 };
enum : uint8_t { link_local = 0, link_com1 = 1, link_com2 = 2, link_none = 100 };

struct RegisterAddress {
  uint8_t link;
  uint8_t station;
  uint8_t letter;
  uint32_t address;
};

// The 6-byte record at p; the caller has checked that the 6 bytes lie inside the file.
inline RegisterAddress register_address_read(const uint8_t* p) {
  return RegisterAddress{p[0], p[1], p[2], kv::ReadBe24(p + 3)};
}

inline void register_address_write(uint8_t* p, const RegisterAddress& a) {
  p[0] = a.link;
  p[1] = a.station;
  p[2] = a.letter;
  kv::WriteBe24(p + 3, a.address);
}

// value / 10^power, negated when the sign flag is 1: the scaled numbers of alarm limits and
// history gains. The compiler stores a negative number as its two's complement with the
// sign flag set; such a value counts by its magnitude, so -1.5 reads back as -1.5.
double scaled_from_int(uint32_t value, uint32_t power, uint8_t sign);
