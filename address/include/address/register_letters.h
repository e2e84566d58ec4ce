// PLC register letters: the one-letter register name that a compiled PLC address carries
// in place of a family's register kind text. Bit registers of the PLC are C H K L M T X Y,
// word registers D N R c t (the panel's own memory uses B, W and Z, which never appear
// here). The compiler gets a letter through RQComReg's qv_convreg; the simulator's PLC
// drivers read this table to turn a letter back into their family's register kind, so that
// a compiled address and the simulated link agree.
//
// The table starts with family 19 (Modbus); a family or kind without a row has no letter
// yet, and the compiler refuses such an address rather than writing letter 0.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace kv::address {

struct RegisterLetter {
  int32_t family;     // PLC family index
  const char* kind;   // register kind text, compared byte for byte
  const char* name;   // the panel's register name: one letter, zero-terminated
  char Letter() const { return name[0]; }
};

// Every row, the rows of one family together. The letters do not depend on the model.
std::span<const RegisterLetter> RegisterLetterTable();

// The row of `kind` under `family`, or null when the family has no letter for it.
const RegisterLetter* FindRegisterLetter(int32_t family, std::string_view kind);

// The row of `letter` under `family` (the kind a driver serves for it), or null.
const RegisterLetter* FindRegisterKind(int32_t family, char letter);

}  // namespace kv::address
