// Reading a part's kind and property lines.
#include "compiler/part_properties.h"

#include <climits>

#include "common/gbk.h"
#include "engine/api/model.h"

namespace kv::compiler {

bool IsCompiledKind(int32_t kind) {
  return (kind >= 1 && kind <= 4) || (kind >= 6 && kind <= 34) || (kind >= 77 && kind <= 81);
}

int32_t PartKind(const vx::VxUnit& unit) {
  int32_t id = 0;
  unit.get_Id(id);
  return id;
}

bool IsLockHelper(const vx::VxUnit& unit) {
  std::u16string name = unit.Name();
  for (char16_t& c : name)
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  return name.find(u"lock") != std::u16string::npos;
}

std::optional<std::vector<std::string>> ReadPartProperties(const vx::VxUnit& unit) {
  const std::u16string& text = unit.Description();
  if (text.empty()) return std::nullopt;
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(u"\r\n", start);
    if (end == std::u16string::npos) end = text.size();
    lines.push_back(gbk::FromUtf16(std::u16string_view(text).substr(start, end - start)));
    start = end + 2;
  }
  return lines;
}

int32_t PropertyNumber(const std::vector<std::string>& lines, size_t n) {
  if (n >= lines.size()) return 0;
  const std::string& s = lines[n];
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  int64_t value = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    value = value * 10 + (s[i] - '0');
    if (value > int64_t(INT32_MAX) + 1) break;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return int32_t(value);
}

}  // namespace kv::compiler
