// The panel's form of a PLC address: link, station, register letter and a 24-bit register
// number. The register name and number come from the panel's own names on link 0 and from
// the converter libraries (RQComReg, Corvane) with the PLC family and model of links 1
// and 2. The part records, the parameter files and the download share these conversions.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "address/link_settings.h"
#include "editor/shell/address_libs.h"

namespace kv::compiler {

using PackedAddress = std::array<uint8_t, 6>;
// Where an address is absent or switched off.
inline constexpr PackedAddress kNoAddress{100, 0, 0, 0, 0, 0};

// The conversions of one compile. A conversion that fails returns a message for the user
// (UTF-8) and leaves its result at "" or 0; an empty message means it went well.
class AddressEncoder {
 public:
  // `links` points at both link records, link 1 first; both outlive the encoder.
  AddressEncoder(const LinkSettings* links, AddressConverters& converters)
      : links_(links), converters_(converters) {}

  // The register name of a kind: on link 0 "LB" "B", "LW" "W", "RWI" "Z" and "" for any
  // other kind; on links 1 and 2 RQComReg's name for the link's family and model; "" on
  // any other link. Fails when RQComReg cannot be used, or when a link's family has no
  // name for a kind that is not empty.
  std::string ConvertRegisterName(std::string_view kindText, int32_t link, std::string* name);

  // The register number: on link 0 the decimal value of the number for "LB", "LW" and
  // "RWI" and 0 for other kinds; on links 1 and 2 Corvane's number; 0 on any other link.
  // Fails when Corvane cannot be used or refuses the kind, and when a link-0 number leaves
  // the 32-bit range.
  std::string ConvertAddressNumber(std::string_view numberText, int32_t link,
                                   std::string_view kindText, int32_t* number);

  // Both conversions packed: the low bytes of link and station, the name's first
  // character (0 for an empty name) and the number's low 24 bits, high byte first.
  std::string Pack(int32_t link, int32_t station, std::string_view kindText,
                   std::string_view numberText, PackedAddress* out);

 private:
  const LinkSettings* links_;
  AddressConverters& converters_;
};

}  // namespace kv::compiler
