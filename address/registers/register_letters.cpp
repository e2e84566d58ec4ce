// The register-letter table of the PLC families.
#include "address/register_letters.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "address/address_api.h"
#include "address/check.h"
#include "address/link_settings.h"

namespace kv::address {
namespace {

constexpr std::string_view kBitLetters = "XYMHKLTC";
constexpr std::string_view kWordLetters = "DRNtc";
constexpr size_t kLetterCount = kBitLetters.size() + kWordLetters.size();

// Zero-terminated one-letter names, one per letter of both classes.
struct LetterNames {
  std::array<std::array<char, 2>, kLetterCount> names{};
  LetterNames() {
    const std::string all = std::string(kBitLetters) + std::string(kWordLetters);
    for (size_t i = 0; i < all.size(); ++i) names[i] = {all[i], '\0'};
  }
  const char* Of(char letter) const {
    for (const auto& n : names)
      if (n[0] == letter) return n.data();
    return nullptr;
  }
};

const LetterNames& Names() {
  static const LetterNames names;
  return names;
}

// Modbus: coils, discrete inputs, bits of input and holding registers, input and holding
// registers, and both as 32-bit pairs, on every model. Its driver maps these letters onto
// its functions.
constexpr std::pair<std::string_view, char> kModbus[] = {
    {"0x", 'Y'}, {"1x", 'X'}, {"3x_Bit", 'K'}, {"4x_Bit", 'L'},
    {"3x", 'R'}, {"4x", 'D'}, {"3x_D", 'N'},   {"4x_D", 'c'},
};
constexpr int32_t kModbusFamily = 19;

// The letter a kind's name asks for in its class, or 0.
char NamedLetter(std::string_view kind, std::string_view pool, bool firstCharacter) {
  if (kind.empty()) return 0;
  if (!firstCharacter) return kind.size() == 1 && pool.find(kind[0]) != std::string_view::npos ? kind[0] : 0;
  for (char c : {kind[0], char(kind[0] - 'A' + 'a')})
    if (pool.find(c) != std::string_view::npos) return c;
  return 0;
}

// Letters for the kinds of one class, in rule order, at most one per letter of `pool`.
void AssignClass(const std::vector<std::string_view>& kinds, std::string_view pool,
                 std::vector<std::pair<std::string_view, char>>& out) {
  const size_t n = std::min(kinds.size(), pool.size());
  std::vector<char> letters(n, 0);
  std::string used;
  for (bool firstCharacter : {false, true})
    for (size_t i = 0; i < n; ++i) {
      if (letters[i]) continue;
      const char c = NamedLetter(kinds[i], pool, firstCharacter);
      if (c && used.find(c) == std::string::npos) {
        letters[i] = c;
        used += c;
      }
    }
  for (size_t i = 0; i < n; ++i) {
    if (letters[i]) continue;
    for (char c : pool)
      if (used.find(c) == std::string::npos) {
        letters[i] = c;
        used += c;
        break;
      }
  }
  for (size_t i = 0; i < n; ++i) out.emplace_back(kinds[i], letters[i]);
}

std::vector<RegisterLetter> BuildTable() {
  std::vector<RegisterLetter> rows;
  for (int32_t family = 0; family < kPlcFamilyCount; ++family)
    for (int32_t model = 0; model < kLetterModels; ++model) {
      const std::vector<AcceptedKind> accepted = AcceptedKinds(family, model);
      std::vector<std::pair<std::string_view, char>> letters;
      if (family == kModbusFamily) {
        // Every model alike: the check keeps a model's missing kinds out.
        letters.assign(std::begin(kModbus), std::end(kModbus));
      } else {
        std::vector<std::string_view> bits, words;
        for (const AcceptedKind& k : accepted) (k.result == QV_CHECK_BIT ? bits : words).push_back(k.kind);
        AssignClass(bits, kBitLetters, letters);
        AssignClass(words, kWordLetters, letters);
      }
      for (const auto& [kind, letter] : letters) rows.push_back({family, model, kind, Names().Of(letter)});
    }
  return rows;
}

const std::vector<RegisterLetter>& Table() {
  static const std::vector<RegisterLetter> table = BuildTable();
  return table;
}

int32_t RowModel(int32_t model) { return model >= 0 && model < kLetterModels ? model : kLetterModels - 1; }

}  // namespace

std::span<const RegisterLetter> RegisterLetterTable() { return Table(); }

const RegisterLetter* FindRegisterLetter(int32_t family, int32_t model, std::string_view kind) {
  model = RowModel(model);
  for (const RegisterLetter& row : Table())
    if (row.family == family && row.model == model && kind == row.kind) return &row;
  return nullptr;
}

const RegisterLetter* FindRegisterKind(int32_t family, int32_t model, char letter) {
  model = RowModel(model);
  for (const RegisterLetter& row : Table())
    if (row.family == family && row.model == model && row.Letter() == letter) return &row;
  return nullptr;
}

bool HasRegisterLetters(int32_t family, int32_t model) {
  model = RowModel(model);
  for (const RegisterLetter& row : Table())
    if (row.family == family && row.model == model) return true;
  return false;
}

}  // namespace kv::address
