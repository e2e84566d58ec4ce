// The rules of a macro variable.
#include "macro/macro_variables.h"

#include <algorithm>

namespace kv::macro {

// Plain rules without state for a variable's word length, its next name and the check of a name;
// data types 2, 4, 6 and 7 take two words, all others one.
int VariableWordLength(int dataType) {
  return dataType == 2 || dataType == 4 || dataType == 6 || dataType == 7 ? 2 : 1;
}

std::string NextVariableName(std::string_view name) {
  size_t digits = name.size();
  while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
  if (digits == name.size()) return std::string(name) + "1";
  // The value of the trailing digits plus one, in decimal, however many digits there are.
  std::string value(name.substr(digits));
  int i = int(value.size()) - 1;
  // Carries over trailing nines: 99 becomes 00, i ends at -1 and a 1 goes in front, giving 100.
  for (; i >= 0 && value[size_t(i)] == '9'; --i) value[size_t(i)] = '0';
  if (i < 0)
    value.insert(value.begin(), '1');
  else
    ++value[size_t(i)];
  // Leading zeros are dropped, so V007 is followed by V8.
  const size_t lead = std::min(value.find_first_not_of('0'), value.size() - 1);
  return std::string(name.substr(0, digits)) + value.substr(lead);
}

// The first rule broken decides the message; an empty result means the name is accepted.
std::string VariableNameError(std::string_view name, const std::vector<std::string>& others) {
  if (name.empty()) return "请输入变量名称!";
  if (name[0] >= '0' && name[0] <= '9') return "变量名称不能以数字开头!";
  if (name.size() > 10) return "变量名称最多只能输入10个字符!";
  for (char c : name)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'))
      return "变量名称只能由数字、字符和下划线组成!";
  if (std::find(others.begin(), others.end(), name) != others.end()) return "该变量名称已经存在!";
  return "";
}

}  // namespace kv::macro
