// PLC register letters: the one-letter register name that a compiled PLC address carries
// in place of a family's register kind text. Bit registers of the PLC are C H K L M T X Y,
// word registers D N R c t (the panel's own memory uses B, W and Z, which never appear
// here); the panel polls exactly these thirteen letters. The compiler gets a letter through
// RQComReg's qv_convreg; the simulator's PLC drivers read this table to turn a letter back
// into their family's register kind, so that a compiled address and the simulated link
// agree.
//
// Every family and model the address check knows has rows: its bit kinds share the eight
// bit letters and its word kinds the five word letters, no letter twice. Modbus (family 19)
// has fixed letters that its driver relies on, the same on every model. For the other families the kinds are taken
// in the order of the family's rule table: the first eight bit kinds and the first five
// word kinds get a letter (so the device table's default kinds always have one), a kind
// named like a letter of its class gets that letter ("X" X, "D" D, "T*" t, "C*" c), the
// others the free letters in order. A kind past those counts has no letter, and the
// compiler refuses an address on it rather than writing letter 0.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace kv::address {

struct RegisterLetter {
  int32_t family;         // PLC family index
  int32_t model;          // PLC model index, 0..kLetterModels - 1
  std::string_view kind;  // register kind text, compared byte for byte
  const char* name;       // the panel's register name: one letter, zero-terminated
  char Letter() const { return name[0]; }
};

// Models with rows of their own; a model outside 0..kLetterModels - 1 takes the rows of the
// last one, as the address check treats it like that model.
inline constexpr int32_t kLetterModels = 16;

// Every row, those of one family and model together.
std::span<const RegisterLetter> RegisterLetterTable();

// The row of `kind` under `family` and `model`, or null when it has no letter.
const RegisterLetter* FindRegisterLetter(int32_t family, int32_t model, std::string_view kind);

// The row of `letter` under `family` and `model` (the kind a driver serves for it), or null.
const RegisterLetter* FindRegisterKind(int32_t family, int32_t model, char letter);

// Whether `family` and `model` have any letter at all.
bool HasRegisterLetters(int32_t family, int32_t model);

}  // namespace kv::address
