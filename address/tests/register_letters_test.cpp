// The register-letter table: the family 19 rows the compiler and the Modbus driver share,
// lookups both ways, and each letter's bit or word class agreeing with the address check.
#include "address/register_letters.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "address/address_api.h"
#include "address/check.h"

namespace kv::address {
namespace {

TEST(RegisterLetters, ModbusKindsAndBack) {
  const std::pair<const char*, char> rows[] = {
      {"0x", 'Y'}, {"1x", 'X'}, {"3x_Bit", 'K'}, {"4x_Bit", 'L'},
      {"3x", 'R'}, {"4x", 'D'}, {"3x_D", 'N'},   {"4x_D", 'c'},
  };
  for (const auto& [kind, letter] : rows) {
    SCOPED_TRACE(kind);
    const RegisterLetter* row = FindRegisterLetter(19, kind);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Letter(), letter);
    EXPECT_STREQ(row->name, std::string(1, letter).c_str());
    const RegisterLetter* back = FindRegisterKind(19, letter);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->kind, kind);
  }
}

TEST(RegisterLetters, KindsWithoutALetter) {
  struct Case { const char* name; int32_t family; const char* kind; } cases[] = {
      {"other family", 0, "D"},       {"Modbus kind under another family", 18, "4x"},
      {"case matters", 19, "4X"},      {"no trimming", 19, "4x "},
      {"empty kind", 19, ""},          {"family out of range", 44, "4x"},
      {"negative family", -1, "0x"},   {"GBK bytes", 19, "\xb5\xd8"},
  };
  for (const Case& c : cases) EXPECT_EQ(FindRegisterLetter(c.family, c.kind), nullptr) << c.name;
  EXPECT_EQ(FindRegisterKind(19, 'W'), nullptr);
  EXPECT_EQ(FindRegisterKind(19, 0), nullptr);
  EXPECT_EQ(FindRegisterKind(0, 'D'), nullptr);
}

// A letter names a bit register exactly when the check calls its kind a bit register, and
// no family gives one letter to two kinds.
TEST(RegisterLetters, LettersAgreeWithTheCheckAndAreUniquePerFamily) {
  const std::string bits = "CHKLMTXY", words = "DNRct";
  std::set<std::pair<int32_t, char>> letters;
  std::set<std::pair<int32_t, std::string>> kinds;
  for (const RegisterLetter& row : RegisterLetterTable()) {
    SCOPED_TRACE(std::to_string(row.family) + " " + row.kind);
    EXPECT_EQ(row.name[1], '\0');
    EXPECT_TRUE(letters.insert({row.family, row.Letter()}).second);
    EXPECT_TRUE(kinds.insert({row.family, row.kind}).second);
    int32_t check = ValidateAddress(row.family, 0, row.kind, "1");
    if (check != QV_CHECK_BIT && check != QV_CHECK_WORD) check = ValidateAddress(row.family, 0, row.kind, "1.01");
    ASSERT_TRUE(check == QV_CHECK_BIT || check == QV_CHECK_WORD) << check;
    const std::string& expected = check == QV_CHECK_BIT ? bits : words;
    EXPECT_NE(expected.find(row.Letter()), std::string::npos) << row.Letter();
  }
}

}  // namespace
}  // namespace kv::address
