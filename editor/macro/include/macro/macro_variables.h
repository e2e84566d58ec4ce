// The rules of a macro variable as the variable dialog checks them, the name it proposes
// for the next variable, and the word length of each data type. Plain functions.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kv::macro {

// The data types of a variable, by code 0 to 7, and the read/write choices, by code 0 to 2.
inline constexpr const char* kVariableTypeTexts[] = {"bit",     "16位正整数",    "32位正整数",    "16位整数",
                                                     "32位整数", "16位BCD正整数", "32位BCD正整数", "32位浮点数"};
inline constexpr const char* kVariableAccessTexts[] = {"读", "写", "读/写"};
inline constexpr int kMaxMacroVariables = 50;

// 1 for a bit and the 16-bit types, 2 for the 32-bit types and the float.
int VariableWordLength(int dataType);

// The name proposed after `name`: its trailing decimal digits' value plus one ("v9" ->
// "v10", "n007" -> "n8"), or "1" appended when it ends in no digit.
std::string NextVariableName(std::string_view name);

// The first rule the name breaks, as the dialog says it, or "" for a good name: empty, a
// leading digit, more than 10 bytes, a character other than 0-9 a-z A-Z _, or the name of
// one of `others` (exact).
std::string VariableNameError(std::string_view name, const std::vector<std::string>& others);

}  // namespace kv::macro
