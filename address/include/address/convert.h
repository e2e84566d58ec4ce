// Address conversion: the number text of a PLC address to the register number a compiled
// part record carries, by PLC family, model and register kind. It never refuses.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kv::address {

struct Conversion {
  int32_t value = 0;
  int32_t status = 0;  // QvConvertStatus
};

Conversion ConvertNumber(std::string_view number, int32_t family, int32_t model,
                         std::string_view kind);

// The text the editor shows for QV_CONVERT_UNKNOWN_KIND.
std::string UnknownKindMessage(std::string_view kind, std::string_view number, int32_t family,
                               int32_t model);

}  // namespace kv::address
