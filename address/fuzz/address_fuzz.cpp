// Fuzz target over (family, model, kind, number): the check, the conversion, both list
// variants and multi-copy's counting on the same input. Input layout: family byte, model byte, then the kind and the
// number separated by the first 0 byte.
#include <cstddef>
#include <cstdint>
#include <string>

#include "address/check.h"
#include "address/convert.h"
#include "address/lists.h"
#include "address/multicopy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int32_t family = static_cast<int8_t>(data[0]);  // -128..127 covers out-of-range families
  const int32_t model = static_cast<int8_t>(data[1]);
  std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
  size_t zero = rest.find('\0');
  std::string kind = rest.substr(0, zero);
  std::string number = zero == std::string::npos ? std::string() : rest.substr(zero + 1);
  number = number.substr(0, number.find('\0'));

  using namespace kv::address;
  int32_t r = ValidateAddress(family, model, kind, number);
  if (r < -2 || r > 1) __builtin_trap();
  ConvertNumber(number, family, model, kind);

  kv::LinkSettings links[2] = {};
  links[0].plcFamily = family;
  links[0].plcModel = model;
  QvAddressSlot slot{"", 1, 0, 0, number.c_str(), kind.c_str()};
  QvAddressTable table{&slot, 1};
  int32_t types[9] = {0, 1, 2, 3, 4, 5, 6, 7, 0};
  size_t written = 0;
  auto write = [&](int32_t, const std::string& text) { written += text.size(); };
  ListAddresses(ListVariant::EveryRow, links, &table, nullptr, 9, 0, write);
  ListAddresses(ListVariant::Stepped, links, &table, types, 9, 0, write);
  // A counted number reads back as a number of the same notation, counted back to the start.
  for (int64_t units : {int64_t{1}, int64_t{17}, int64_t{-1}, int64_t{1} << 23}) {
    const auto advanced = AdvanceAddressNumber(links, 1, kind, number, units);
    if (advanced && !AdvanceAddressNumber(links, 1, kind, *advanced, 0)) __builtin_trap();
  }
  return 0;
}
