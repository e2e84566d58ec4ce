// The per-link settings record shared by the editor and the address helper libraries.
// The editor keeps two records back to back (link 1, then link 2) and hands the libraries a
// pointer to the first; the libraries read only the PLC family and model of one record.
// The byte layout is part of that contract, so it is pinned below.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

namespace kv {

// PLC family indices run 0 .. kPlcFamilyCount - 1.
inline constexpr int32_t kPlcFamilyCount = 44;
// Links of the address helpers: 0 the panel's internal registers, 1 and 2 the PLC links.
inline constexpr int32_t kLinkCount = 2;

struct LinkSettings {
  uint8_t head[12];         // bytes 0..11: link name and fields the link pages own
  int32_t plcFamily;        // byte 12: PLC family index, 0 .. 43
  int32_t plcModel;         // byte 16: PLC model index within the family
  uint8_t serial[28];       // bytes 20..47: serial settings of the link parameter file
  int32_t plcStation;       // byte 48: PLC station number
  uint8_t more[8];          // bytes 52..59
  int32_t addressMode;      // byte 60: 0 standard, 1 extended (station prefix in addresses)
};

static_assert(sizeof(LinkSettings) == 64, "a link settings record is 64 bytes");
static_assert(offsetof(LinkSettings, plcFamily) == 12);
static_assert(offsetof(LinkSettings, plcModel) == 16);
static_assert(offsetof(LinkSettings, plcStation) == 48);
static_assert(offsetof(LinkSettings, addressMode) == 60);
static_assert(std::endian::native == std::endian::little,
              "the records hold little-endian 32-bit fields read in place");

}  // namespace kv
