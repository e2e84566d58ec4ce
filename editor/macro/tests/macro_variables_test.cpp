// The variable dialog's rules: the proposed next name, the name checks in their order and
// the word length of each data type.
#include "macro/macro_variables.h"

#include <gtest/gtest.h>

namespace kv::macro {
namespace {

// The trailing digits are taken as a number and raised by one, which drops leading zeros: "n007"
// gives "n8". Without digits a 1 is added. The result is not held to 10 characters, as
// "abcdefghi10" shows.
TEST(MacroVariables, TheNextNameCountsOnItsTrailingDigits) {
  const struct {
    const char* name;
    const char* next;
  } cases[] = {{"v9", "v10"}, {"n007", "n8"}, {"speed", "speed1"}, {"a099", "a100"}, {"x0", "x1"},
               {"t", "t1"},   {"", "1"},       {"abcdefghi9", "abcdefghi10"}};
  for (const auto& c : cases) EXPECT_EQ(NextVariableName(c.name), c.next) << c.name;
}

// The leading digit is checked before length and characters: "9-abcdefghijk" breaks all three
// rules and gets the digit message. Ten characters pass, eleven do not, and "level" may stand
// beside "Level".
TEST(MacroVariables, NameRulesInTheirOrder) {
  const std::vector<std::string> others = {"speed", "Level"};
  const struct {
    const char* name;
    const char* error;
  } cases[] = {
      {"", "请输入变量名称!"},
      {"1abc", "变量名称不能以数字开头!"},
      {"9-abcdefghijk", "变量名称不能以数字开头!"},
      {"abcdefghijk", "变量名称最多只能输入10个字符!"},
      {"abcdefghij", ""},
      {"a-b", "变量名称只能由数字、字符和下划线组成!"},
      {"a\xD6\xD0", "变量名称只能由数字、字符和下划线组成!"},
      {"speed", "该变量名称已经存在!"},
      {"level", ""},
      {"_x1", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(VariableNameError(c.name, others), c.error) << c.name;
}

TEST(MacroVariables, WordLengthByType) {
  // Indexed by the data type's number, 0 to 7.
  const int lengths[] = {1, 1, 2, 1, 2, 1, 2, 2};
  for (int type = 0; type < 8; ++type) EXPECT_EQ(VariableWordLength(type), lengths[type]) << kVariableTypeTexts[type];
}

}  // namespace
}  // namespace kv::macro
