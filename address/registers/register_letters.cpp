// The register-letter table of the PLC families.
#include "address/register_letters.h"

namespace kv::address {
namespace {

constexpr RegisterLetter kTable[] = {
    // Modbus: coils, discrete inputs, bits of input and holding registers, input and
    // holding registers, and both as 32-bit pairs.
    {19, "0x", "Y"},     {19, "1x", "X"}, {19, "3x_Bit", "K"}, {19, "4x_Bit", "L"},
    {19, "3x", "R"},     {19, "4x", "D"}, {19, "3x_D", "N"},   {19, "4x_D", "c"},
};

}  // namespace

std::span<const RegisterLetter> RegisterLetterTable() { return kTable; }

const RegisterLetter* FindRegisterLetter(int32_t family, std::string_view kind) {
  for (const RegisterLetter& row : kTable)
    if (row.family == family && kind == row.kind) return &row;
  return nullptr;
}

const RegisterLetter* FindRegisterKind(int32_t family, char letter) {
  for (const RegisterLetter& row : kTable)
    if (row.family == family && row.Letter() == letter) return &row;
  return nullptr;
}

}  // namespace kv::address
