// The register-letter table: the Modbus rows the compiler and the Modbus driver share,
// letters of the other families, lookups both ways, and each letter's bit or word class
// agreeing with the address check.
#include "address/register_letters.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "address/address_api.h"
#include "address/check.h"
#include "address/link_settings.h"

namespace kv::address {
namespace {

TEST(RegisterLetters, ModbusKindsAndBack) {
  const std::pair<const char*, char> rows[] = {
      {"0x", 'Y'}, {"1x", 'X'}, {"3x_Bit", 'K'}, {"4x_Bit", 'L'},
      {"3x", 'R'}, {"4x", 'D'}, {"3x_D", 'N'},   {"4x_D", 'c'},
  };
  for (const auto& [kind, letter] : rows) {
    SCOPED_TRACE(kind);
    const RegisterLetter* row = FindRegisterLetter(19, 0, kind);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Letter(), letter);
    EXPECT_STREQ(row->name, std::string(1, letter).c_str());
    const RegisterLetter* back = FindRegisterKind(19, 0, letter);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->kind, kind);
  }
  // Every Modbus model alike.
  for (int32_t model : {1, 3, 99}) {
    ASSERT_NE(FindRegisterLetter(19, model, "4x_Bit"), nullptr) << model;
    EXPECT_EQ(FindRegisterLetter(19, model, "4x_Bit")->Letter(), 'L') << model;
  }
}

TEST(RegisterLetters, KindsNamedLikeALetterKeepIt) {
  struct Case { const char* name; int32_t family, model; const char* kind; char letter; } cases[] = {
      {"FX inputs", 0, 0, "X", 'X'},     {"FX outputs", 0, 0, "Y", 'Y'},
      {"FX relays", 0, 0, "M", 'M'},     {"FX timer bits", 0, 0, "T", 'T'},
      {"FX data", 0, 0, "D", 'D'},       {"FX timer words", 0, 0, "T*", 't'},
      {"FX counter words", 0, 0, "C*", 'c'}, {"S7-200 words", 4, 0, "V", 'D'},
      {"model beyond the rows", 0, 99, "D", 'D'},
  };
  for (const Case& c : cases) {
    const RegisterLetter* row = FindRegisterLetter(c.family, c.model, c.kind);
    ASSERT_NE(row, nullptr) << c.name;
    EXPECT_EQ(row->Letter(), c.letter) << c.name;
  }
}

TEST(RegisterLetters, KindsWithoutALetter) {
  struct Case { const char* name; int32_t family, model; const char* kind; } cases[] = {
      {"kind of another family", 0, 0, "4x"},  {"Modbus kind under another family", 18, 0, "4x_D"},
      {"case matters", 19, 0, "4X"},           {"no trimming", 19, 0, "4x "},
      {"empty kind", 19, 0, ""},               {"family out of range", 44, 0, "4x"},
      {"negative family", -1, 0, "0x"},        {"GBK bytes", 19, 0, "\xb5\xd8"},
      {"a model the family refuses", 2, 3, "DM"},
      {"sixth word kind of the FX", 0, 0, "CD"}, {"seventh word kind of the FX", 0, 0, "TD"},
  };
  for (const Case& c : cases) EXPECT_EQ(FindRegisterLetter(c.family, c.model, c.kind), nullptr) << c.name;
  EXPECT_EQ(FindRegisterKind(19, 0, 'W'), nullptr);
  EXPECT_EQ(FindRegisterKind(19, 0, 0), nullptr);
  EXPECT_EQ(FindRegisterKind(44, 0, 'D'), nullptr);
  EXPECT_FALSE(HasRegisterLetters(44, 0));
  EXPECT_FALSE(HasRegisterLetters(2, 3));
  EXPECT_TRUE(HasRegisterLetters(0, 0));
}

// A letter names a bit register exactly when the check calls its kind a bit register, no
// family and model gives one letter to two kinds, and the first eight bit kinds and five
// word kinds of every family and model (the device table's defaults among them) have one.
TEST(RegisterLetters, EveryFamilyAndModelHasDistinctLettersOfTheCheckClass) {
  const std::string bits = "CHKLMTXY", words = "DNRct";
  std::set<std::tuple<int32_t, int32_t, char>> letters;
  std::set<std::tuple<int32_t, int32_t, std::string>> kinds;
  for (const RegisterLetter& row : RegisterLetterTable()) {
    SCOPED_TRACE(std::to_string(row.family) + "/" + std::to_string(row.model) + " " + std::string(row.kind));
    EXPECT_EQ(row.name[1], '\0');
    EXPECT_TRUE(letters.insert({row.family, row.model, row.Letter()}).second);
    EXPECT_TRUE(kinds.insert({row.family, row.model, std::string(row.kind)}).second);
    // Modbus rows hold on every model: its model 0 knows every kind.
    int32_t check = QV_CHECK_REFUSED;
    for (const AcceptedKind& k : AcceptedKinds(row.family, row.family == 19 ? 0 : row.model))
      if (k.kind == row.kind) check = k.result;
    ASSERT_TRUE(check == QV_CHECK_BIT || check == QV_CHECK_WORD) << check;
    const std::string& expected = check == QV_CHECK_BIT ? bits : words;
    EXPECT_NE(expected.find(row.Letter()), std::string::npos) << row.Letter();
  }
  for (int32_t family = 0; family < kPlcFamilyCount; ++family)
    for (int32_t model = 0; model < kLetterModels; ++model) {
      std::map<int32_t, size_t> seen;
      for (const AcceptedKind& k : AcceptedKinds(family, model)) {
        const size_t place = seen[k.result]++;
        const size_t room = k.result == QV_CHECK_BIT ? bits.size() : words.size();
        EXPECT_EQ(FindRegisterLetter(family, model, k.kind) != nullptr, place < room)
            << family << "/" << model << " " << k.kind;
      }
    }
}

}  // namespace
}  // namespace kv::address
